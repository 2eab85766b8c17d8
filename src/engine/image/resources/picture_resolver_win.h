#pragma once
// The process-wide name resolver: a picture name becomes one shared picture
// object, kept for the life of the engine. A bracketed name ("[name]") is an
// RDG picture, made from a registered descriptor when there is one; any
// other name is a PNG picture whose bytes come from the resource provider
// or from a file beside the executable.
//
// The cache and the descriptor registry each have a lock, taken in that
// order; a name is resolved under the cache's lock, so two threads asking
// for the same name load it once.
//
// Nothing in the tool configures a source: the resource root, the fetch
// hook, the provider's fetch function and local files are the engine's
// configuration points for hosts (and tests).

#include "vcl/win_api.h"

#include <cstdint>

#include "engine/image/picture/rd_graphic_win.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/ustring.h"

// Fills `stream` with the data of resource `key` and returns true, or
// returns false and leaves it alone.
using TPictureFetchHook = bool (*)(TStream& stream, const String& key);

// The resource provider's function. Called first with no buffer and a size
// pointer: stores the data's size (0: not found), may raise. Then with a
// buffer of exactly that size and no size pointer: copies the data.
using TPictureFetchFunction = void(WINAPI*)(const wchar_t* key, void* buffer, uint32_t* size);

// A library handle that stands for "nothing to release".
inline const HMODULE kNoFetchLibrary = reinterpret_cast<HMODULE>(1);

void SetPictureResourceRoot(const String& root);
String PictureResourceRoot();
void SetLocalPictureFilesAllowed(bool allowed);
void SetPictureFetchHook(TPictureFetchHook hook);
// `library` provides `function`; it is released when the resolver stops
// (unless it is kNoFetchLibrary or null).
void SetPictureFetchFunction(TPictureFetchFunction function, HMODULE library);
// The lines a bracketed name's RDG picture is made from when first resolved.
void RegisterPictureDescriptor(const String& name, const TStrings& lines);

// The cached or newly made picture of `name`; null when the resolver is not
// running. A name not found anywhere, or one leading out of the
// executable's folder, gives an empty PNG picture. PNG data that does not
// load raises its error once; the empty picture is cached for later calls.
// `user_value` is there for the resolver's callers and ignored.
TRdGraphic* ResolvePicture(void* user_value, const String& name);

// Fills `stream` (from position 0) with the bytes of the named resource,
// or leaves it empty.
void FetchPictureData(TStream& stream, const String& name);

// Start-up and shut-down of the resolver (an engine start-up step): the
// floating-point invalid-operation exception masked, the cache and registry
// made, the executable's folder noted and the resolver installed for RDG
// pictures; then all of it freed and the provider's library released.
bool StartImageResources();
void StopImageResources();
