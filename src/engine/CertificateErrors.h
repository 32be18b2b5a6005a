#pragma once

#include <QString>

// The engines' certificate errors by code and name (the network error list
// both engines share): the converter reports them by name, in English, on
// either engine.

namespace lv {

// The code of a certificate error the engine names ("net::ERR_CERT_..."); 0
// when not known.
int CertificateErrorCode(const QString& name);
// The name of a certificate error code ("net::ERR_CERT_AUTHORITY_INVALID");
// empty when not known.
QString CertificateErrorName(int code);

} // namespace lv
