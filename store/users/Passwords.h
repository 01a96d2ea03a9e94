#pragma once
// Password slots of coder entries. A slot is empty (no password), a salted PBKDF2-SHA256 hash
// ("pbkdf2-sha256:<iterations>:<salt>:<key>", salt and key in unpadded base64url), or, in
// projects written before hashing, the password itself. Passwords are compared in capitals:
// the password boxes force capitals, and an older plain slot may hold small letters.

#include <QString>

namespace corvanel
{

// Default work factor of new hashes (the program setting "Hash iterations" overrides it).
inline constexpr int DefaultHashIterations = 100000;
// The largest work factor a hash (or the setting) may ask for: a log-on takes about a second
// there. A stored hash asking for more opens nothing, rather than stalling every log-on.
inline constexpr int MaxHashIterations = 1000000;

// A new slot for a password: the hash of its upper-cased form with a fresh random salt.
// An empty password gives an empty slot.
QString HashPassword(const QString &password, int iterations);

// True when the slot holds a hash (a plain password can never contain ":").
bool IsPasswordHash(const QString &slot);

// True when the typed password opens the slot. An empty slot is opened only by an empty
// password; a hash by a password that derives the same key; a plain slot by the same text
// without regard to case. A hash that cannot be read opens nothing. The comparison takes the
// same time wherever the texts differ.
bool VerifyPassword(const QString &typed, const QString &slot);

// Compares two byte strings in time that does not depend on where they differ (nor, beyond
// hashing them, on their lengths).
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace corvanel
