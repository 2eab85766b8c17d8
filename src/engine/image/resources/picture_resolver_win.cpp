/*
 * Keeps one process-wide picture per name. The cache exists from StartImageResources to
 * StopImageResources. ResolvePicture looks up the cache under its lock, or else makes an RDG
 * picture from a registered descriptor (bracketed names) or a PNG loaded through FetchPictureData.
 * FetchPictureData copies the configuration under the Sources lock and locates the name. It then
 * tries the hook, then a local file, then the provider function. The configuration lives in a
 * function-static TSources, which outlives start and stop.
 */
#include "engine/image/resources/picture_resolver_win.h"

#include <float.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/image/resources/picture_location.h"
#include "rtl/exceptions.h"
#include "rtl/filenames.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/stringlist.h"
#include "rtl/wide_string.h"
#include "vcl/application_identity.h"

namespace {

// Everything the resolver keeps between start-up and shut-down.
struct TResolverState {
  std::recursive_mutex cache_lock;  // taken first
  std::unordered_map<String, TGraphicPtr> cache;
  std::recursive_mutex registry_lock;  // taken second
  std::map<String, std::unique_ptr<TStringList>> descriptors;
  String exe_folder;
  // The caller's floating-point control word, restored on stop.
  unsigned int saved_fp_control = 0;
};

// The configuration points live outside the state: a host may set them
// before the engine starts.
struct TSources {
  std::mutex lock;
  String resource_root;
  bool local_files_allowed = false;
  TPictureFetchHook hook = nullptr;
  TPictureFetchFunction function = nullptr;
  HMODULE library = nullptr;
};

// Null while the resolver is not running.
std::unique_ptr<TResolverState> g_state;

TSources& Sources() {
  // Built on first use, so hosts can configure sources before start-up.
  static TSources sources;
  return sources;
}

// "[]" alone counts as bracketed.
bool IsBracketed(const String& name) { return name.size() >= 2 && name.front() == u'[' && name.back() == u']'; }

// Picture data are written in one piece: a size that does not fit the
// stream's count is refused before anything is read or allocated.
void CheckDataSize(uint64_t size, const String& key) {
  // The limit is INT32_MAX because WriteBuffer takes a 32-bit count.
  if (size > uint64_t(INT32_MAX))
    throw EStreamError(u"The picture data of " + key + u" are too large (" + UIntToStr(size) + u" bytes).");
}

void CopyFromStart(TStream& stream, const void* bytes, size_t size) {
  stream.SetPosition(0);
  if (size > 0) stream.WriteBuffer(bytes, int32_t(size));
}

bool ReadLocalFile(TStream& stream, const String& path) {
  // A missing file returns false, so the provider is tried next. Other failures to open the file
  // raise.
  if (!FileExists(path)) return false;
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  CheckDataSize(uint64_t(file.Size()), path);
  TMemoryStream bytes;
  bytes.LoadFromStream(file);
  CopyFromStart(stream, bytes.Memory(), size_t(bytes.Size()));
  return true;
}

// The first call asks for the size. If it raises, its message is kept and any size it stored is
// still used. A size of 0 means nothing was found, and the stream is left alone.
void FetchFromProvider(TStream& stream, TPictureFetchFunction function, const String& key) {
  uint32_t size = 0;
  String size_error;
  try {
    function(WideCStr(key), nullptr, &size);
  } catch (const Exception& error) {
    size_error = error.Message();
  } catch (...) {
    size_error = u"unknown error";
  }
  if (size == 0) return;
  CheckDataSize(size, key);
  std::unique_ptr<uint8_t[]> buffer;
  try {
    buffer.reset(new uint8_t[size]);
  } catch (const std::bad_alloc&) {
    // The error message carries the size and any message from the size call.
    throw EOutOfMemory(u"Out of memory, len:" + UIntToStr(size) + u", err:" + size_error);
  }
  try {
    // Any exception from this copy is swallowed, so the stream is written only when the provider
    // succeeds.
    function(WideCStr(key), buffer.get(), nullptr);
    CopyFromStart(stream, buffer.get(), size);
  } catch (...) {
    // The picture stays empty: the provider could not give what it announced.
  }
}

// Called with the cache lock held; the registry lock is taken second, in the order the locks
// require.
TRdGraphic* MakeRdgPicture(TResolverState& state, const String& name) {
  TGraphicPtr image(CreateObject<TRdgImage>());
  {
    const std::lock_guard registry(state.registry_lock);
    const auto found = state.descriptors.find(name);
    if (found != state.descriptors.end()) static_cast<TRdgImage&>(*image).ApplyValues(found->second.get(), false, true);
  }
  auto* picture = static_cast<TRdGraphic*>(image.get());
  // The cache owns the picture; the returned pointer stays valid until StopImageResources clears
  // the cache.
  state.cache.emplace(name, std::move(image));
  return picture;
}

// Empty data leaves an empty picture, which is cached all the same.
TRdGraphic* MakePngPicture(TResolverState& state, const String& name) {
  TGraphicPtr image(CreateObject<TPngImage>());
  auto* picture = static_cast<TRdGraphic*>(image.get());
  try {
    TMemoryStream data;
    FetchPictureData(data, name);
    if (data.Size() > 0) {
      data.SetPosition(0);
      picture->LoadFromStream(data);
    }
  } catch (...) {
    // Said once, whatever failed (the source or the data): every later
    // paint gets the empty picture instead of the same error again.
    state.cache.emplace(name, CreateGraphic(&TPngImage::StaticClass()));
    throw;
  }
  state.cache.emplace(name, std::move(image));
  return picture;
}

}  // namespace

void SetPictureResourceRoot(const String& root) {
  const std::lock_guard lock(Sources().lock);
  Sources().resource_root = root;
}

String PictureResourceRoot() {
  const std::lock_guard lock(Sources().lock);
  return Sources().resource_root;
}

void SetLocalPictureFilesAllowed(bool allowed) {
  const std::lock_guard lock(Sources().lock);
  Sources().local_files_allowed = allowed;
}

void SetPictureFetchHook(TPictureFetchHook hook) {
  const std::lock_guard lock(Sources().lock);
  Sources().hook = hook;
}

void SetPictureFetchFunction(TPictureFetchFunction function, HMODULE library) {
  const std::lock_guard lock(Sources().lock);
  Sources().function = function;
  Sources().library = library;
}

void RegisterPictureDescriptor(const String& name, const TStrings& lines) {
  // Does nothing while the resolver is not running, so descriptors registered before start-up are
  // dropped. The lines are copied before the lock is taken.
  if (!g_state) return;
  auto copy = std::make_unique<TStringList>();
  copy->Assign(&lines);
  const std::lock_guard registry(g_state->registry_lock);
  g_state->descriptors[name] = std::move(copy);
}

void FetchPictureData(TStream& stream, const String& name) {
  String root;
  bool local_files = false;
  TPictureFetchHook hook = nullptr;
  TPictureFetchFunction function = nullptr;
  {
    const std::lock_guard lock(Sources().lock);
    root = Sources().resource_root;
    local_files = Sources().local_files_allowed;
    hook = Sources().hook;
    function = Sources().function;
  }
  // Before start-up, the executable's folder is worked out on every call.
  const String exe_folder = g_state ? g_state->exe_folder : ExtractFilePath(ExecutableFileName());
  const TPictureLocation location = LocatePicture(name, root, exe_folder);
  // A name that would lead out of the executable's folder is no picture.
  if (!location.Safe) return;
  // The hook gets the key, not the file path. Returning true ends the search.
  if (hook && hook(stream, location.Key)) return;
  if (local_files && ReadLocalFile(stream, location.FilePath)) return;
  if (function) FetchFromProvider(stream, function, location.Key);
}

TRdGraphic* ResolvePicture(void*, const String& name) {
  TResolverState* state = g_state.get();
  if (!state) return nullptr;
  // The lock is held through the whole load, including fetching. Requests for other names wait
  // meanwhile.
  const std::lock_guard cache(state->cache_lock);
  const auto found = state->cache.find(name);
  if (found != state->cache.end()) return static_cast<TRdGraphic*>(found->second.get());
  return IsBracketed(name) ? MakeRdgPicture(*state, name) : MakePngPicture(*state, name);
}

bool StartImageResources() {
  // A second start returns false and changes nothing.
  if (g_state) return false;
  auto state = std::make_unique<TResolverState>();
  // Drawing code divides and converts freely; an invalid operation yields
  // a NaN instead of stopping the program.
  state->saved_fp_control = _controlfp(0, 0);
  _controlfp(_EM_INVALID, _EM_INVALID);
  state->exe_folder = ExtractFilePath(ExecutableFileName());
  // The state is in place before the resolver is installed, so the first RDG lookup finds it.
  g_state = std::move(state);
  SetRdgNameResolver([](const String& name) { return ResolvePicture(nullptr, name); });
  return true;
}

void StopImageResources() {
  if (!g_state) return;
  // The resolver is removed first, so RDG pictures stop calling into the state about to be freed.
  SetRdgNameResolver(nullptr);
  // From here on g_state is null, so ResolvePicture returns null.
  std::unique_ptr<TResolverState> state = std::move(g_state);
  {
    const std::lock_guard cache(state->cache_lock);
    state->cache.clear();
  }
  // Only the saved invalid-operation mask bit is restored.
  _controlfp(state->saved_fp_control & _EM_INVALID, _EM_INVALID);
  const std::lock_guard lock(Sources().lock);
  // Null and kNoFetchLibrary are not freed. The hook and the local-file setting are kept.
  if (Sources().library && Sources().library != kNoFetchLibrary) FreeLibrary(Sources().library);
  Sources().library = nullptr;
  Sources().function = nullptr;
  Sources().resource_root.clear();
}
