#include "orvhost/trust/key_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "orvhost/interface/repeated_options.h"
#include "posix/last_error.h"
#include "posix/regular_file.h"

namespace orvhost {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestKeyFile = 1024UL * 1024UL;

KeyFault CannotBeUsed(const std::string& path, const std::string& reason, const std::string& nextStep) {
  return {path + ", from which keys are taken, cannot be used: " + reason + ".", nextStep};
}

// That others could change what stands there; nothing when they cannot.
KeyFault FaultOfOwner(const std::string& path, const struct stat& status, bool isAbove = false) {
  if (status.st_uid != 0 && status.st_uid != geteuid()) {
    return CannotBeUsed(path, "it belongs to user " + std::to_string(status.st_uid) + " and not to root",
                        "Make sure that the key is the right one, and give it to root.");
  }
  const bool keepsTheirs = isAbove && (status.st_mode & S_ISVTX) != 0;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !keepsTheirs) {
    return CannotBeUsed(path, "others than its owner may write it",
                        "Make sure that what it holds is right, then run \"chmod go-w " + ShellWord(path) + "\".");
  }
  return {};
}

KeyFault FaultOfContent(const std::string& path) {
  constexpr unsigned kSecretKey = 5;
  constexpr unsigned kPublicKey = 6;
  const auto text = posix::ReadRegularFile(path, kLargestKeyFile);
  if (!text) {
    return CannotBeUsed(path, errno == EFBIG ? "it has more than 1 MiB" : "it cannot be read: " + posix::LastError(),
                        "Put the signer's public key there, or remove the file.");
  }
  if (text->starts_with("-----BEGIN PGP PUBLIC KEY BLOCK-----")) {
    const std::string binary = fs::path(path).replace_extension(".gpg").string();
    return CannotBeUsed(path, "it is armored, which gpgv does not read",
                        "Run \"gpg --dearmor < " + ShellWord(path) + " > " +
                            ShellWord(binary == path ? path + ".gpg" : binary) + "\", and remove the armored one.");
  }
  if (IsPacket(*text, kSecretKey) || text->starts_with("-----BEGIN PGP PRIVATE KEY BLOCK-----")) {
    return CannotBeUsed(path, "it is a private key, with which anybody could sign",
                        "Remove it, and put the public key there (\"gpg --export KEY\").");
  }
  return IsPacket(*text, kPublicKey)
             ? KeyFault{}
             : CannotBeUsed(path, "it is no OpenPGP public key",
                            "Put the signer's public key there (\"gpg --export KEY\"), or remove the file.");
}

KeyFault FaultOf(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return CannotBeUsed(path, posix::LastError(), "Put the signer's public key there, or remove what stands there.");
  }
  if (!S_ISREG(status.st_mode)) {
    return CannotBeUsed(
        path,
        S_ISLNK(status.st_mode)   ? "it is a link"
        : S_ISDIR(status.st_mode) ? "it is a folder"
                                  : "it is not a file",
        "Put key files directly into " + fs::path(path).parent_path().string() + ", and remove everything else there.");
  }
  KeyFault fault = FaultOfOwner(path, status);
  return fault.cause.empty() ? FaultOfContent(path) : fault;
}

// Whoever can change a folder above can put another one in the place of this one.
KeyFault FaultOfPlace(const std::string& folder) {
  for (fs::path place = folder;; place = place.parent_path()) {
    struct stat status {};
    if (stat(place.c_str(), &status) != 0) {
      return CannotBeUsed(folder, posix::LastError(), "Make sure that it can be read.");
    }
    KeyFault fault = FaultOfOwner(place.string(), status, place != folder);
    if (!fault.cause.empty() || place == place.root_path()) {
      return fault;
    }
  }
}

}  // namespace

bool IsPacket(std::string_view text, unsigned tag) {
  constexpr unsigned kOldForm = 0x80;
  constexpr unsigned kNewForm = 0xc0;
  const auto first = text.empty() ? 0U : static_cast<unsigned char>(text.front());
  return (first & 0xfcU) == (kOldForm | tag << 2U) || first == (kNewForm | tag);
}

KeyFault ReadKeyFolder(const std::string& folder, std::vector<std::string>* files) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 && errno == ENOENT && folder == kKeyFolder) {
    return {};
  }
  std::error_code failure;
  const std::string place = fs::canonical(folder, failure).string();  // from here on no link is followed
  for (fs::directory_iterator entry(place, failure), end; !failure && entry != end; entry.increment(failure)) {
    if (!entry->path().filename().native().starts_with('.')) {
      files->push_back(entry->path().string());
    }
  }
  if (failure) {
    return {folder + ", from which keys are taken, cannot be read: " + failure.message() + ".",
            "Make sure that it is a folder and can be read, then run the same command again."};
  }
  // Also where a link stands, which could be made to lead elsewhere.
  for (const std::string& each : {folder, place}) {
    if (KeyFault fault = FaultOfPlace(each); !fault.cause.empty()) {
      return fault;
    }
  }
  std::ranges::sort(*files);
  for (const std::string& file : *files) {
    if (KeyFault fault = FaultOf(file); !fault.cause.empty()) {
      return fault;
    }
  }
  return {};
}

}  // namespace orvhost
