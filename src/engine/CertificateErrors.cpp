/*
 * Translates certificate errors between number and name through one constant table, searched by
 * key in one direction and by value in the other.
 */
#include "engine/CertificateErrors.h"

#include <QHash>

namespace lv {

namespace {

const QHash<int, QString>& Names()
{
    // Built on the first call. Names must stay distinct: the search by name returns whichever
    // matching key it meets first.
    static const QHash<int, QString> names = {
        {-200, QStringLiteral("net::ERR_CERT_COMMON_NAME_INVALID")},
        {-201, QStringLiteral("net::ERR_CERT_DATE_INVALID")},
        {-202, QStringLiteral("net::ERR_CERT_AUTHORITY_INVALID")},
        {-203, QStringLiteral("net::ERR_CERT_CONTAINS_ERRORS")},
        {-204, QStringLiteral("net::ERR_CERT_NO_REVOCATION_MECHANISM")},
        {-205, QStringLiteral("net::ERR_CERT_UNABLE_TO_CHECK_REVOCATION")},
        {-206, QStringLiteral("net::ERR_CERT_REVOKED")},
        {-207, QStringLiteral("net::ERR_CERT_INVALID")},
        {-208, QStringLiteral("net::ERR_CERT_WEAK_SIGNATURE_ALGORITHM")},
        {-210, QStringLiteral("net::ERR_CERT_NON_UNIQUE_NAME")},
        {-211, QStringLiteral("net::ERR_CERT_WEAK_KEY")},
        {-212, QStringLiteral("net::ERR_CERT_NAME_CONSTRAINT_VIOLATION")},
        {-213, QStringLiteral("net::ERR_CERT_VALIDITY_TOO_LONG")},
        {-214, QStringLiteral("net::ERR_CERTIFICATE_TRANSPARENCY_REQUIRED")},
        {-215, QStringLiteral("net::ERR_CERT_SYMANTEC_LEGACY")},
        {-217, QStringLiteral("net::ERR_CERT_KNOWN_INTERCEPTION_BLOCKED")},
    };
    return names;
}

} // namespace

int CertificateErrorCode(const QString& name)
{
    // Compares values entry by entry, case-sensitively; 0 can mean unknown because no entry has
    // that key.
    return Names().key(name, 0);
}

QString CertificateErrorName(int code)
{
    // A code without an entry, such as -209, gives a null QString.
    return Names().value(code);
}

} // namespace lv
