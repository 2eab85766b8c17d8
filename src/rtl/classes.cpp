/*
 * Implements the base classes for copying and ownership. Assign hands the copy to the source's
 * AssignTo, and the default of both ends in an EConvertError. A TComponent keeps owner_ and its
 * owner's components_ in step through InsertComponent and RemoveComponent, and tells every owned
 * component of each insert and removal through Notification. Free notifications link components
 * with different owners both ways, so that each learns when the other goes. Names are checked
 * against the owner's other components, and the designer position is packed into one integer that
 * DefineProperties streams as Left and Top.
 */
#include "rtl/classes.h"

#include <algorithm>

#include "rtl/filer.h"
#include "rtl/reader.h"
#include "rtl/sysutils.h"
#include "rtl/writer.h"

// ---- TPersistent

RD_DEFINE_CLASS(TPersistent)

void TPersistent::Assign(const TPersistent* source) {
  // A null source raises "Cannot assign a nil to ..." at once.
  if (source) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  const String source_name = source ? source->ClassName() : String(u"nil");
  throw EConvertError(Format(u"Cannot assign a %s to a %s", {source_name, ClassName()}));
}

String TPersistent::GetNamePath() const { return ClassName(); }

void TPersistent::DefineProperties(TFiler&) {}

// ---- TComponent

RD_DEFINE_CLASS(TComponent,
                Prop(u"Name", &TComponent::Name, &TComponent::SetName).Stored(false),
                Prop(u"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0))

bool IsValidIdent(StringView ident) {
  // ASCII only: a letter or underscore first, then letters, digits or underscores; "Button1"
  // passes, "1Button" and "" fail.
  auto alpha = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  if (ident.empty() || !alpha(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(), [&](char16_t c) { return alpha(c) || (c >= u'0' && c <= u'9'); });
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks this component and everything it owns as csDestroying before any of them is notified or
  // freed.
  Destroying();
  while (!free_notifies_.empty()) {
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    // The link is removed on both sides before the other is told, so it never reaches this
    // component again.
    std::erase(other->free_notifies_, this);
    other->Notification(this, opRemove);
  }
  ReleaseComponents(false);
  // Owned components are removed before deletion, so for them owner_ is already null here and the
  // call is skipped.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  // Goes last to first, the order ReleaseComponents frees them in.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) (*it)->BeforeDestruction();
}

TComponent* TComponent::Components(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  }
  return components_[static_cast<size_t>(index)];
}

int32_t TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  return static_cast<int32_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int32_t index) {
  if (!owner_) return;
  auto& list = owner_->components_;
  const int32_t current = ComponentIndex();
  // For example, with three components a request for 7 becomes 2 and one for -1 becomes 0.
  index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(list.size()) - 1);
  if (index == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(StringView name) const {
  // An empty name never matches, so unnamed components cannot be found; other names compare
  // ignoring case.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ == this) return;
  // The name is checked before leaving the old owner, so a clash raises while the component stays
  // where it was.
  ValidateRename(component, String(), component->name_);
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  // Notification here reaches every owned component, the newly inserted one included.
  Notification(component, opInsert);
}

namespace {

// A published field of `owner` that still points to `component` (which
// leaves it or changes its name) is cleared, so that it never dangles.
void ReleaseOwnerField(TComponent& owner, TComponent& component) {
  if (component.Name().empty()) return;
  const TFieldInfo* field = owner.ClassType()->FindField(component.Name());
  // The field is cleared only when it still holds this very component.
  if (field && field->Get(owner) == &component) field->Set(owner, nullptr);
}

}  // namespace

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  // The owner field is cleared and the others are told while the component is still listed; only
  // then is it taken out.
  ReleaseOwnerField(*this, *component);
  Notification(component, opRemove);
  std::erase(components_, component);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() { ReleaseComponents(true); }

void TComponent::ReleaseComponents(bool ask) {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    if (ask) last->BeforeDestruction();
    // Removing first clears owner_, so the destructor that delete runs does not remove it a second
    // time.
    RemoveComponent(last);
    delete last;
  }
}

void TComponent::Destroying() {
  // Makes a second call, or one reaching an already marked subtree, return at once.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetName(const String& name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) {
    throw EComponentError(Format(u"'%s' is not a valid component name", {name}));
  }
  if (owner_) {
    owner_->ValidateRename(this, name_, name);
  } else {
    // ValidateRename returns at once for a null component, so a component without an owner accepts
    // any valid name.
    ValidateRename(nullptr, name_, name);
  }
  // The field is found under the old name, so it must be cleared before ChangeName.
  if (owner_) ReleaseOwnerField(*owner_, *this);
  ChangeName(name);
}

void TComponent::ValidateRename(TComponent* component, const String&, const String& new_name) {
  // The name being taken must be free among this component's components
  // (a rename that changes only the case finds the component itself).
  if (!component) return;
  // A rename from Button1 to "button1" finds the component itself and so passes.
  TComponent* existing = FindComponent(new_name);
  if (existing && existing != component) {
    throw EComponentError(Format(u"A component named %s already exists", {new_name}));
  }
}

void TComponent::SetSubComponent(bool value) {
  if (value) {
    style_.Include(csSubComponent);
  } else {
    style_.Exclude(csSubComponent);
  }
}

void TComponent::SetDesigning(bool value, bool include_owned) {
  SetState(csDesigning, value);
  if (include_owned) {
    for (TComponent* c : components_) c->SetDesigning(value, true);
  }
}

void TComponent::SetState(TComponentStateFlag flag, bool on) {
  if (on) {
    state_.Include(flag);
  } else {
    state_.Exclude(flag);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Components sharing an owner already hear of each other's removal through the owner's
  // Notification, so only other pairs are linked. The nested call links back, and stops because
  // this side now holds the link.
  if (!owner_ || component->owner_ != owner_) {
    if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end()) {
      free_notifies_.push_back(component);
      component->FreeNotification(this);
    }
  }
  // Set even when no link was added.
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  std::erase(free_notifies_, component);
  std::erase(component->free_notifies_, this);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetChildOwner() { return nullptr; }

TComponent* TComponent::GetChildParent() { return this; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int32_t) {}

void TComponent::ReadState(TReader& reader) { reader.ReadData(*this); }

void TComponent::WriteState(TWriter& writer) { writer.WriteData(*this); }

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // A notified component may remove others: walk by index, re-checked.
  for (size_t i = components_.size(); i-- > 0;) {
    // When the list shrank below i, the walk restarts from its new end, so the rest are still
    // reached, though some may be told twice.
    if (i >= components_.size()) {
      i = components_.size();
      continue;
    }
    components_[i]->Notification(component, operation);
  }
}

void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

namespace {

// The designer position: Left in the low word, Top in the high word.
int16_t DesignLeft(int32_t info) { return static_cast<int16_t>(info & 0xFFFF); }
// For example, Left 10 and Top 20 pack to 20 shifted left 16 bits plus 10, i.e. 1310730; a Left of
// -1 is stored as 0xFFFF and reads back as -1 through int16_t.
int16_t DesignTop(int32_t info) { return static_cast<int16_t>((static_cast<uint32_t>(info) >> 16) & 0xFFFF); }
int32_t DesignInfoOf(int32_t left, int32_t top) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(top)) << 16) |
                              static_cast<uint16_t>(left));
}

}  // namespace

void TComponent::DefineProperties(TFiler& filer) {
  const auto* ancestor = ObjectAs<TComponent>(filer.Ancestor());
  // Without an ancestor the position is compared against 0, so a Left or Top of 0 is not written.
  const int32_t ancestor_info = ancestor ? ancestor->design_info_ : 0;
  filer.DefineProperty(
      u"Left", [this](TReader& r) { design_info_ = DesignInfoOf(r.ReadInteger(), DesignTop(design_info_)); },
      [this](TWriter& w) { w.WriteInteger(int32_t{DesignLeft(design_info_)}); },
      DesignLeft(design_info_) != DesignLeft(ancestor_info));
  filer.DefineProperty(
      u"Top", [this](TReader& r) { design_info_ = DesignInfoOf(DesignLeft(design_info_), r.ReadInteger()); },
      [this](TWriter& w) { w.WriteInteger(int32_t{DesignTop(design_info_)}); },
      DesignTop(design_info_) != DesignTop(ancestor_info));
}

TComponent* CreateComponent(TClass cls, TComponent& owner) {
  // A class that is not a component, or one with no factory, raises instead of creating anything.
  if (!cls->InheritsFrom(&TComponent::StaticClass())) {
    throw EInvalidOperation(Format(u"%s is not a component class", {cls->ClassName()}));
  }
  if (!cls->factory_) throw EInvalidOperation(Format(u"Cannot create an instance of abstract class %s", {cls->ClassName()}));
  return static_cast<TComponent*>(cls->factory_(&owner));
}
