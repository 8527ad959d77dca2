/*
 * Keeps the state of each menu item in its own fields and copies it to a QAction through Refresh,
 * so the fields decide and the action only shows them. A set of items passes clicks on with their
 * Index. Loading an item into a set that has been placed in a menu only marks the set as changed;
 * the menu is brought up to date when it is about to open. A set loaded before it is placed is
 * picked up the same way, at the first opening after PlaceIn.
 */
#include "shell/menu_item.h"

#include <QMenu>

#include "run_error.h"

MenuItem::MenuItem(QString caption, QString name)
    : name_(std::move(name)), caption_(std::move(caption)), action_(std::make_unique<QAction>()) {
  QObject::connect(action_.get(), &QAction::triggered, [this] {
    Refresh();  // a checkable action flips itself; the item's own state holds
    Click();
  });
  Refresh();
}

MenuItem::~MenuItem() = default;

void MenuItem::SetCaption(const QString& caption) {
  caption_ = caption;
  Refresh();
}
void MenuItem::SetChecked(bool checked) {
  checked_ = checked;
  Refresh();
}
void MenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Refresh();
}
void MenuItem::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}
void MenuItem::SetShortcutLabel(const QString& label) {
  shortcut_ = label;
  Refresh();
}

void MenuItem::Click() {
  if (onClick_) onClick_();
}

// Made at the first call, so HasSubMenu stays false for plain items. The item keeps ownership, as
// QAction::setMenu does not take it, and the Refresh gives the new menu its title.
QMenu* MenuItem::SubMenu() {
  if (!subMenu_) {
    subMenu_ = std::make_unique<QMenu>();
    action_->setMenu(subMenu_.get());
    Refresh();
  }
  return subMenu_.get();
}

void MenuItem::Refresh() {
  // A separator is a plain line: the style would draw any text on it as a section heading.
  action_->setSeparator(IsSeparator());
  if (IsSeparator())
    action_->setText(QString());
  else
    action_->setText(shortcut_.isEmpty() ? caption_ : caption_ + QLatin1Char('\t') + shortcut_);
  if (subMenu_) subMenu_->setTitle(caption_);
  // The action is checkable only while the item is ticked, so only a ticked one can flip on a
  // click. setChecked emits toggled, not triggered, so a Refresh never starts another click.
  action_->setCheckable(checked_);
  action_->setChecked(checked_);
  action_->setEnabled(enabled_);
  action_->setVisible(visible_);
}

MenuItem& MenuItemArray::operator()(int index) {
  const auto it = items_.find(index);
  if (it == items_.end()) throw RunError(kErrIndexOutOfRange);
  return *it->second;
}

const MenuItem& MenuItemArray::operator()(int index) const {
  const auto it = items_.find(index);
  if (it == items_.end()) throw RunError(kErrIndexOutOfRange);
  return *it->second;
}

// The tag, shortcut label and submenu are not copied. In an empty set there is no pattern, so the
// item starts with no caption, unticked, enabled and visible.
MenuItem& MenuItemArray::Load(int index) {
  if (Exists(index)) throw RunError(kErrIndexOutOfRange);
  auto item = std::make_unique<MenuItem>(QString(), name_);
  if (!items_.empty()) {
    const MenuItem& first = *items_.begin()->second;
    item->SetCaption(first.Caption());
    item->SetChecked(first.Checked());
    item->SetEnabled(first.Enabled());
    item->SetVisible(first.Visible());
  }
  MenuItem& ref = *item;
  items_[index] = std::move(item);
  Attach(index, ref);
  Show(index, ref);
  return ref;
}

// Destroys the item with its QAction, which Qt then takes out of the menu by itself, so the set
// need not be marked as changed. References to the item are dead afterwards.
void MenuItemArray::Unload(int index) {
  if (!Exists(index)) throw RunError(kErrIndexOutOfRange);
  items_.erase(index);
}

int MenuItemArray::LBound() const {
  if (items_.empty()) throw RunError(kErrIndexOutOfRange);
  return items_.begin()->first;
}

int MenuItemArray::UBound() const {
  if (items_.empty()) throw RunError(kErrIndexOutOfRange);
  return items_.rbegin()->first;
}

void MenuItemArray::SetHandler(std::function<void(int)> onClick) {
  onClick_ = std::move(onClick);
  for (auto& [index, item] : items_) Attach(index, *item);
}

// The closure looks up onClick_ at the time of the click and holds the address of this set, so the
// set must not be moved while it has items.
void MenuItemArray::Attach(int index, MenuItem& item) {
  item.SetHandler([this, index] {
    if (onClick_) onClick_(index);
  });
}

// The menu shows the set's items from its next opening on: a list of thousands of units is
// loaded without rebuilding the menu item by item.
void MenuItemArray::PlaceIn(QMenu* menu) {
  menu_ = menu;
  end_ = std::make_unique<QAction>();
  end_->setVisible(false);
  menu_->addAction(end_.get());
  // The marker is the context of this connection, so the link to the menu ends when the marker is
  // destroyed or replaced.
  QObject::connect(menu_, &QMenu::aboutToShow, end_.get(), [this] { SyncMenu(); });
  dirty_ = true;
}

// Before PlaceIn there is no menu to update, and PlaceIn marks the set itself.
void MenuItemArray::Show(int, MenuItem&) { dirty_ = menu_ != nullptr; }

void MenuItemArray::SyncMenu() {
  if (!dirty_) return;
  dirty_ = false;
  // All actions come out first and go back before the marker in Index order, so an item 5 loaded
  // after 3 and 9 lands between them. Removing an action that is not yet in the menu does nothing.
  for (auto& [index, item] : items_) menu_->removeAction(item->Action());
  for (auto& [index, item] : items_) menu_->insertAction(end_.get(), item->Action());
}
