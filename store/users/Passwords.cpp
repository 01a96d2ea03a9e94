/*
 * Creates and checks password slots. A new password is upper-cased, encoded as cp1252, run through
 * PBKDF2-SHA256 with a random 16-byte salt and stored as tagged, colon-separated text.
 * Verification parses such a slot, derives a key again with the slot's own salt and count, and
 * compares the two keys through ConstantTimeEquals. Slots without the tag are compared as plain
 * text in the same upper-cased encoding. parseHash refuses any slot whose layout, count, salt or
 * key size is off.
 */
#include "store/users/Passwords.h"

#include "platform/text/Cp1252.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace corvanel
{

namespace
{

const QString HashTag = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int MaxIterations = MaxHashIterations; // a larger count in a file is refused, not computed

// Unpadded base64url has no ':' in its alphabet, so salt and key can never add a field separator
// to the slot.
constexpr auto B64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray passwordBytes(const QString &password)
{
    // Upper-casing before encoding makes "abc" and "ABC" give the same bytes, in hashes and in
    // plain comparisons alike.
    return cp1252::encode(password.toUpper());
}

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The derived key is 32 bytes, the exact size parseHash demands of a stored key.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              KeyBytes);
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parseHash(const QString &slot, ParsedHash &out)
{
    // A slot must split into exactly tag, count, salt and key; an extra colon or a different tag
    // refuses it.
    const QStringList parts = slot.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts[0] != HashTag)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    // Zero, negative or non-numeric counts fail as well.
    if (!ok || out.iterations < 1 || out.iterations > MaxIterations)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), B64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), B64 | QByteArray::AbortOnBase64DecodingErrors);
    // A strict decode that failed, an empty salt, or a key of any size other than 32 bytes refuses
    // the slot, which then opens nothing.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != KeyBytes)
        return false;
    out.salt = salt.decoded;
    out.key = key.decoded;
    return true;
}

} // namespace

QString HashPassword(const QString &password, int iterations)
{
    if (password.isEmpty())
        return {};
    // Example: 0 becomes 1 and 5000000 becomes 1000000, so a bad argument still yields a hash that
    // parseHash accepts.
    iterations = qBound(1, iterations, MaxIterations);
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // The sixteen salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    const QByteArray key = derive(passwordBytes(password), salt, iterations);
    return HashTag + QLatin1Char(':') + QString::number(iterations) + QLatin1Char(':') +
           QString::fromLatin1(salt.toBase64(B64)) + QLatin1Char(':') +
           QString::fromLatin1(key.toBase64(B64));
}

bool IsPasswordHash(const QString &slot)
{
    return slot.startsWith(HashTag + QLatin1Char(':'));
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Equal-length digests make the loop independent of the inputs' lengths and contents.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    // Both digests are 32 bytes, so the loop always runs 32 times and every index into db is in
    // range.
    for (int i = 0; i < da.size(); ++i)
        diff |= static_cast<unsigned char>(da[i] ^ db[i]);
    return diff == 0;
}

bool VerifyPassword(const QString &typed, const QString &slot)
{
    if (slot.isEmpty())
        return typed.isEmpty();
    if (IsPasswordHash(slot)) {
        ParsedHash h;
        if (!parseHash(slot, h))
            return false;
        return ConstantTimeEquals(derive(passwordBytes(typed), h.salt, h.iterations), h.key);
    }
    // Plain slots from older projects: both sides go through the same upper-casing, so letter case
    // is ignored.
    return ConstantTimeEquals(passwordBytes(typed), passwordBytes(slot));
}

} // namespace corvanel
