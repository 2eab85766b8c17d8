/*
 * Holds the colour table: a pointer hash keyed by 32-bit colour values whose data are owned
 * TRccColorItem records, each freed through the ItemDeleted callback on removal. Look-ups turn
 * references into RGB and names into keys, and names not found are added as unresolved items.
 * MergeVclColor empties the table while ItemDeleted diverts the non-standard items into a side
 * vector, then puts them back and adds the standard colours. One global instance backs the four
 * slot functions.
 */
#include "engine/style/colors/skin_colors.h"

#include <utility>

#include "engine/style/colors/color_name_key.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/numbers.h"
#include "rtl/rtti.h"

RD_DEFINE_CLASS(TSkinColors)

namespace {

constexpr uint32_t kReferenceMask = 0xFF000000u;

// A high byte of all ones marks a system colour or a reference: 0xFF00000F is system colour 15,
// while 0xFF123456 is a table reference.
bool IsSystemOrReference(TColor color) { return (uint32_t(color) & kReferenceMask) == kReferenceMask; }
bool IsSystemColor(TColor color) { return IsSystemOrReference(color) && (uint32_t(color) & 0x00FFFFFFu) <= 0xFF; }

// Table keys are 32-bit colour values, zero-extended on 64-bit targets.
uintptr_t KeyOf(uint32_t key) { return uintptr_t(key); }

// The hash item's integer Data field holds the item pointer.
TRccColorItem* ItemData(const THashItem* item) { return reinterpret_cast<TRccColorItem*>(item->Data); }

std::unique_ptr<TRccColorItem> NewItem(const String& name, int32_t state, uint32_t rgb, int32_t value) {
  auto item = std::make_unique<TRccColorItem>();
  item->Name = name;
  item->State = state;
  item->RGB = rgb;
  item->Value = value;
  return item;
}

}  // namespace

TSkinColors::TSkinColors(const TSkinColorPlatform& platform)
    : platform_(platform),
      table_(std::make_unique<TPointerHash>(kSkinColorTableBuckets)),
      names_(std::make_unique<TStringValueList>()) {
  // Every removal from the table, including Clear and the replacement done in Put, goes through
  // ItemDeleted, which frees the item.
  table_->OnDelete = TBaseHash::TDeleteEvent::Bind<&TSkinColors::ItemDeleted>(this);
}

// Clearing here, while the object is still whole, lets ItemDeleted free each item (kept_ is null,
// so none are kept) before the table member is destroyed.
TSkinColors::~TSkinColors() { table_->Clear(); }

void TSkinColors::ItemDeleted(TBaseHash*, THashItem* item) {
  // Taking ownership first means the item is freed on every path unless it is moved into the kept
  // list.
  std::unique_ptr<TRccColorItem> owned(ItemData(item));
  item->Data = 0;
  // Standard items are rebuilt from the standard list; the others survive
  // a rebuild.
  if (kept_ && owned->State != kStandardColorState) kept_->push_back(std::move(owned));
}

void TSkinColors::Put(uint32_t key, std::unique_ptr<TRccColorItem> item) {
  // Removes every entry under the key, not just the first, freeing each one through ItemDeleted,
  // so the new item is left alone under its key.
  while (table_->Remove(KeyOf(key))) {
  }
  table_->Add(KeyOf(key), reinterpret_cast<intptr_t>(item.release()));
}

void TSkinColors::PutItem(std::unique_ptr<TRccColorItem> item) {
  // The cast keeps the bits of the signed value, so a name key such as 0xFF123456, stored as a
  // negative Value, maps back to itself.
  const uint32_t key = uint32_t(item->Value);
  Put(key, std::move(item));
}

const TRccColorItem* TSkinColors::ItemOf(uint32_t key) const {
  const THashItem* found = table_->FindItem(KeyOf(key));
  return found ? ItemData(found) : nullptr;
}

TColor TSkinColors::ColorToRGB(TColor color) {
  if (!IsSystemOrReference(color)) return color;
  // Only the low byte goes to the platform: 0xFF00000F asks for system colour 15.
  if (IsSystemColor(color)) return platform_.SysColor(int32_t(uint32_t(color) & 0xFF));
  if (const TRccColorItem* item = ItemOf(uint32_t(color))) {
    // A standard colour's item stands for the standard value, which is never
    // a reference itself.
    if (item->State == kStandardColorState) return ColorToRGB(item->Value);
    // An unresolved item falls through to the warning and kNonColorRGB, whatever its RGB field
    // holds.
    if (item->State != kUnresolvedColorState) return TColor(item->RGB);
  }
  if (diagnostics_) platform_.DebugOutput(Format(u"warning non-color: [%x]", {uint32_t(color)}));
  return kNonColorRGB;
}

bool TSkinColors::IdentToColor(StringView ident, int32_t& color) {
  int32_t number = 0;
  // Text that parses as an integer is used directly as the key: "16711680" gives key 0x00FF0000,
  // and it is never recorded when absent.
  const bool is_number = TryStrToInt(ident, number);
  const uint32_t key = is_number ? uint32_t(number) : NameKey(ident);
  if (const TRccColorItem* item = ItemOf(key)) {
    color = item->Value;
    return true;
  }
  if (!is_number) {
    // Recording the name means a later look-up of the same key finds the item, so the warning
    // appears once per name and ColorToIdent can return the name.
    Put(key, NewItem(String(ident), kUnresolvedColorState, uint32_t(kNonColorRGB), int32_t(key)));
    if (diagnostics_) platform_.DebugOutput(Format(u"warning non-color: %s [%x]", {ident, key}));
  }
  // Integer text the table does not hold comes back as its own number, unchecked.
  color = int32_t(key);
  return true;
}

bool TSkinColors::ColorToIdent(int32_t color, String& ident) const {
  const TRccColorItem* item = ItemOf(uint32_t(color));
  if (!item) return false;
  ident = item->Name;
  return true;
}

void TSkinColors::GetColorValues(const TGetStrProc& proc) const {
  for (int32_t i = 0; i < names_->Count(); ++i) proc(names_->Names(i));
  for (const TIdentMapEntry& entry : StandardColors()) proc(String(entry.Name));
}

void TSkinColors::MergeVclColor() {
  // The destructor releases the lock, so the table is unlocked even if a Put throws.
  struct TTableLock {
    TPointerHash& table;
    explicit TTableLock(TPointerHash& t) : table(t) { table.Lock(); }
    ~TTableLock() { table.Unlock(); }
  } lock(*table_);

  std::vector<std::unique_ptr<TRccColorItem>> kept;
  kept.reserve(size_t(table_->Count()));  // so that ItemDeleted cannot fail
  // kept_ is set only around Clear, so ItemDeleted diverts items only during this rebuild;
  // replacements made later in Put are freed normally.
  kept_ = &kept;
  table_->Clear();
  kept_ = nullptr;

  int32_t unresolved = 0;
  // The kept items are all non-standard, so the standard colours put afterwards replace any of
  // them that share a key.
  for (std::unique_ptr<TRccColorItem>& item : kept) {
    if (item->State == kUnresolvedColorState) {
      ++unresolved;
      if (diagnostics_) {
        platform_.DebugOutput(u"MergeVclColor, non-color[" + IntToStr(unresolved) + u"]: " + item->Name);
      }
      item->RGB = uint32_t(kNonColorRGB);
    }
    // A resolved colour keeps its state and RGB: running the merge again
    // must not lose what a skin resolved.
    PutItem(std::move(item));
  }
  for (const TIdentMapEntry& entry : StandardColors()) {
    const String name(entry.Name);
    // Each standard colour gets two separate items, one under its name key and one under its
    // value, so each is found by its own look-up and freed on its own.
    Put(NameKey(name), NewItem(name, kStandardColorState, uint32_t(entry.Value), entry.Value));
    Put(uint32_t(entry.Value), NewItem(name, kStandardColorState, uint32_t(entry.Value), entry.Value));
  }
}

// ---- The process-wide model

namespace {

TSkinColors* g_skin_colors = nullptr;

}  // namespace

void CreateSkinColors(const TSkinColorPlatform& platform) {
  // Only one model may exist; a second create throws rather than replace the table the slots use.
  if (g_skin_colors) throw EInvalidOperation(u"The colour table already exists");
  g_skin_colors = new TSkinColors(platform);
}

void FreeSkinColors() {
  delete g_skin_colors;
  g_skin_colors = nullptr;
}

TSkinColors* SkinColors() { return g_skin_colors; }

TColor SkinColorToRGB(TColor color) { return g_skin_colors->ColorToRGB(color); }
bool SkinIdentToColor(StringView ident, int32_t& color) { return g_skin_colors->IdentToColor(ident, color); }
bool SkinColorToIdent(int32_t color, String& ident) { return g_skin_colors->ColorToIdent(color, ident); }
void SkinGetColorValues(const TGetStrProc& proc) { g_skin_colors->GetColorValues(proc); }
