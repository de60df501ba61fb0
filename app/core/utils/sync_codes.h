#pragma once

#include <QString>
#include <optional>

// The pairing code (a business's `sync_code`) and the recovery code. Both draw their
// symbols from one alphabet without 0, 1, I and O, so that a code read aloud or typed
// from paper cannot be mistaken.
//
//   QString pairing = generateSyncCode();          // "K7QX2MZP9A"
//   QString typed = normalizePairingCodeInput(" k7qx2mzp9a ");
//   QString recovery = generateRecoveryCode();     // "ABCD-EFGH-JKLM-NPQR-<32 hex digits>"
//   QString hash = recoveryCodeSha256Hex(normalizeRecoveryCodeInput(recovery));

inline constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kSyncCodeLength = 10;
// The column default of `sync_code`: the business has no pairing code yet.
inline constexpr char kPlaceholderSyncCode[] = "000000";

// Ten symbols, each an independent uniform draw from a cryptographically secure source.
QString generateSyncCode();
// True for none, blank text or the placeholder, after normalising as a pairing code.
bool isPlaceholderOrMissingSyncCode(const std::optional<QString>& code);
// Trims white space at both ends and upper-cases; inner blanks and dashes stay.
QString normalizePairingCodeInput(const QString& input);
// Sixteen symbols in four dash-separated groups, a dash, then the 32 hex digits of a new
// UUID in upper case: 52 characters, 48 once normalised.
QString generateRecoveryCode();
// Upper-cases and keeps only A-Z and 0-9.
QString normalizeRecoveryCodeInput(const QString& input);
// SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits. Callers pass the
// normalised code, so dashes and case do not change the stored hash.
QString recoveryCodeSha256Hex(const QString& text);
