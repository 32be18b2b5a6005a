#pragma once

#include "core/ConnectionFailure.h"

#include <QString>

// What the user reads when a page cannot be shown: a refused certificate, a
// host that could not be reached or a page renderer that ended abnormally. The tab shows one of these local
// pages in place of the site; the hidden conversion uses the short English
// reasons for its one line on standard error.

namespace lv {

// How a renderer ended when it did not end normally.
enum class TRendererEnd { reAbnormal, reCrashed, reKilled };

// German sentence for an engine certificate error code (-200 .. -299, and
// the pinning error -150); a general one for codes not known here.
QString CertificateErrorText(int errorCode);

// The page shown instead of a site whose certificate was refused: names the
// host and the error; it offers no way to go on to the site.
QString CertificateErrorPage(const QString& host, const QString& uri, int errorCode);

// German sentence for why a connection failed (cfNone: a general one).
QString ConnectionFailureText(TConnectionFailure failure);
// English reason for the conversion's error line.
QString ConnectionFailureReason(TConnectionFailure failure);

// The page shown instead of a site the program could not connect to: names
// host and port and the real cause, with a "Neu laden" link to uri (none for
// an address that is no web address).
QString ConnectionFailedPage(const QString& host, int port, const QString& uri, TConnectionFailure failure);

// German sentence for how a renderer ended.
QString RendererEndText(TRendererEnd end, int exitCode);
// English reason for the conversion's error line.
QString RendererEndReason(TRendererEnd end, int exitCode);

// The page shown in a tab whose renderer ended: "Die Seite ist abgestürzt.",
// the reason and a "Neu laden" link to uri (no link for an address that is
// no web or file address).
QString RendererEndedPage(const QString& uri, TRendererEnd end, int exitCode);

} // namespace lv
