#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its files. A portable copy keeps everything beside the
// executable; an installed one reads its configuration from the user's or the system's
// configuration folder, writes its logs to the user's state folder and takes its
// read-only files from ../share/quorvel beside the executable's folder.
namespace locations {

inline constexpr const char* kServerConfigName = "ServerConfig.ini";

// Each with its trailing separator.
QString UserConfigFolder();    // $XDG_CONFIG_HOME/quorvel/ (~/.config/quorvel/)
QString SystemConfigFolder();  // /etc/quorvel/
QString UserStateFolder();     // $XDG_STATE_HOME/quorvel/ (~/.local/state/quorvel/)
QString UserDataFolder();      // $XDG_DATA_HOME/quorvel/ (~/.local/share/quorvel/)
QString ShareFolder();         // <executable's folder>/../share/quorvel/

// ServerConfig.ini in the order it is looked for: beside the executable, the user's
// configuration folder, the system's.
QStringList ServerConfigCandidates();
// The first of them that exists; empty when none does.
QString FoundServerConfig();
// ServerConfig.ini lies beside the executable: a portable copy.
bool IsPortable();

// The log folder: Logs/ beside the executable of a portable copy, else in the user's
// state folder, so that an installed program never writes into /usr/bin.
QString LogFolder();

// A read-only file of the program (IdiomaBrasil.ini, ...): beside the executable (the
// build tree, a portable copy), then in the share folder. Empty when in neither.
QString ResourceFile(const QString& name);

// The error of a missing configuration: every place tried and the command that writes it.
QString MissingConfigMessage();

// Creates the user's configuration folder (readable by its owner only) and gives it.
QString MakeUserConfigFolder();

}  // namespace locations
