#pragma once

// What both sides need to know of the host's four platform plug-ins: the
// names they register under, their channels, methods and answers. Plain
// constants only, so the app can include this without anything of the host.
//
// Every method answers bad arguments (wrong types, missing keys) with the
// error kInvalidArgs and a message that names the argument.

#include <array>

namespace engine::plugins {

inline constexpr const char* kInvalidArgs = "INVALID_ARGS";

namespace connectivity {
inline constexpr const char* kRegistrationName = "QuorvalConnectivityPlugin";
inline constexpr const char* kMethodChannel = "brenmoor/connectivity";
// Streams the list of kinds when a listener attaches and at every change.
inline constexpr const char* kEventChannel = "brenmoor/connectivity_status";
// No arguments; answers the list of the current interface kinds.
inline constexpr const char* kCheck = "check";

// Interface kinds, as they travel in the lists. A list holds each kind once,
// and "none" alone when nothing is connected.
inline constexpr const char* kWifi = "wifi";
inline constexpr const char* kEthernet = "ethernet";
inline constexpr const char* kMobile = "mobile";
inline constexpr const char* kVpn = "vpn";
inline constexpr const char* kOther = "other";
inline constexpr const char* kNone = "none";
} // namespace connectivity

namespace gallery_saver {
inline constexpr const char* kRegistrationName = "QuorvalGallerySaverPlugin";
inline constexpr const char* kMethodChannel = "brenmoor/gallery_saver";
// Both answer a boolean; a desktop always grants access.
inline constexpr const char* kHasAccess = "hasAccess";
inline constexpr const char* kRequestAccess = "requestAccess";
// Map {kBytes: PNG bytes as a byte list, kName: file name text, kAlbum: album
// text}; answers the saved file's path. A name that is taken gets a numbered
// suffix instead of overwriting.
inline constexpr const char* kSave = "save";
inline constexpr const char* kBytes = "bytes";
inline constexpr const char* kName = "name";
inline constexpr const char* kAlbum = "album";

// Errors of "save" besides kInvalidArgs.
inline constexpr const char* kInvalidName = "INVALID_NAME";
inline constexpr const char* kNoPicturesFolder = "NO_PICTURES_FOLDER";
inline constexpr const char* kSaveFailed = "SAVE_FAILED";
} // namespace gallery_saver

namespace share {
inline constexpr const char* kRegistrationName = "QuorvalSharePlugin";
inline constexpr const char* kMethodChannel = "brenmoor/share";
// Map {kText: optional text, kFiles: optional list of file maps, kOrigin:
// optional anchor map}. A file map holds either kPath (an absolute path to
// an existing file) or kData (the file's bytes, for in-memory files), and an
// optional kMimeType. The anchor map holds kX, kY, kWidth and kHeight as
// numbers. Text and files cannot both be empty. Answers kSuccess or
// kDismissed.
inline constexpr const char* kShare = "share";
inline constexpr const char* kText = "text";
inline constexpr const char* kFiles = "files";
inline constexpr const char* kPath = "path";
inline constexpr const char* kData = "data";
inline constexpr const char* kMimeType = "mimeType";
inline constexpr const char* kOrigin = "origin";
inline constexpr const char* kX = "x";
inline constexpr const char* kY = "y";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";

inline constexpr const char* kSuccess = "success";
inline constexpr const char* kDismissed = "dismissed";

// Errors besides kInvalidArgs.
inline constexpr const char* kFileNotFound = "FILE_NOT_FOUND";
inline constexpr const char* kShareFailed = "SHARE_FAILED";
} // namespace share

namespace url_launcher {
inline constexpr const char* kRegistrationName = "QuorvalUrlLauncherPlugin";
inline constexpr const char* kMethodChannel = "brenmoor/url_launcher";
// Both take the URL as one text and answer a boolean. Only http, https and
// mailto addresses can be launched; anything else answers false and is never
// handed on.
inline constexpr const char* kCanLaunch = "canLaunch";
inline constexpr const char* kLaunch = "launch";
} // namespace url_launcher

// The order in which the host registers them.
inline constexpr std::array<const char*, 4> kRegistrationOrder = {
    connectivity::kRegistrationName,
    gallery_saver::kRegistrationName,
    share::kRegistrationName,
    url_launcher::kRegistrationName,
};

} // namespace engine::plugins
