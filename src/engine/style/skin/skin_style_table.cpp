#include "engine/style/skin/skin_style_table.h"

#include <memory>

#include "engine/support/value_lists.h"
#include "rtl/stringlist.h"
#include "rtl/sync.h"

namespace {

// A sorted list of group names, each with its skin classes (a list of
// "name=" lines keyed by skin class name), each of those with its value
// lines. Every list owns the objects it holds.
std::unique_ptr<TStringValueList> g_groups;
int32_t g_generation = 0;

// One monitor guards the table's life and its content, so that a loader on
// another thread never meets a table the engine is freeing.
TMonitorLock& TableLock() {
  static TMonitorLock lock;
  return lock;
}

TStringList* ClassesOf(const TStringValueList& groups, StringView group) {
  int32_t index = 0;
  if (!groups.Find(group, index)) return nullptr;
  return static_cast<TStringList*>(groups.Objects(index));
}

std::unique_ptr<TStringValueList> NewGroups() {
  auto groups = std::make_unique<TStringValueList>();
  groups->SetCaseSensitive(true);
  groups->SetOwnsObjects(true);
  return groups;
}

}  // namespace

bool CreateSkinStyleTable() {
  const TMonitorGuard guard(TableLock());
  if (g_groups) return false;
  g_groups = NewGroups();
  return true;
}

void FreeSkinStyleTable() {
  const TMonitorGuard guard(TableLock());
  g_groups.reset();
}

bool SkinStyleTableExists() {
  const TMonitorGuard guard(TableLock());
  return g_groups != nullptr;
}

bool FindSkinValues(StringView group, StringView skin_class, TStrings& lines) {
  lines.Clear();
  const TMonitorGuard guard(TableLock());
  if (!g_groups) return false;
  TStringList* classes = ClassesOf(*g_groups, group);
  if (!classes) return false;
  const int32_t index = classes->IndexOfName(skin_class);
  if (index < 0) return false;
  lines.Assign(static_cast<TRdValueStrings*>(classes->Objects(index)));
  return true;
}

namespace {

void PutSkinValues(TStringValueList& groups, const String& group, const String& skin_class, const TStrings& lines) {
  TStringList* classes = ClassesOf(groups, group);
  if (!classes) {
    auto owned = std::make_unique<TStringList>(true);
    classes = owned.get();
    groups.AddObject(group, owned.release());
  }
  auto values = std::make_unique<TRdValueStrings>();
  values->Assign(&lines);
  const int32_t index = classes->IndexOfName(skin_class);
  if (index >= 0) {
    delete classes->Objects(index);
    classes->PutObject(index, values.release());
  } else {
    classes->AddObject(skin_class + u"=", values.release());
  }
}

}  // namespace

bool SetSkinValues(const String& group, const String& skin_class, const TStrings& lines) {
  const TMonitorGuard guard(TableLock());
  if (!g_groups) return false;
  PutSkinValues(*g_groups, group, skin_class, lines);
  ++g_generation;
  return true;
}

bool ReplaceSkinValues(const std::vector<TSkinSection>& sections) {
  // Built aside, so that a failure leaves the table as it was.
  std::unique_ptr<TStringValueList> groups = NewGroups();
  for (const TSkinSection& section : sections) {
    TStringList lines;
    for (const String& line : section.Lines) lines.Add(line);
    PutSkinValues(*groups, section.Group, section.SkinClass, lines);
  }
  const TMonitorGuard guard(TableLock());
  if (!g_groups) return false;
  g_groups.swap(groups);
  ++g_generation;
  return true;
}

int32_t SkinGeneration() {
  const TMonitorGuard guard(TableLock());
  return g_generation;
}

void ClearSkinValues() {
  const TMonitorGuard guard(TableLock());
  if (!g_groups) return;
  g_groups->Clear();
  ++g_generation;
}
