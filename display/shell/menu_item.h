#pragma once
// The display's menu items: a caption (with "&"), a tag that carries data, a check mark, the
// enabled and visible states and a shortcut label (text after a tab, never a real shortcut).
// Each item is viewed by a QAction; a click on the action calls the item's handler. Options
// keep their state in the check marks, so consumers read Checked() directly.
#include <QAction>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QMenu;

class MenuItem {
 public:
  explicit MenuItem(QString caption = {}, QString name = {});
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& tag) { tag_ = tag; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const QString& ShortcutLabel() const { return shortcut_; }
  void SetShortcutLabel(const QString& label);
  bool IsSeparator() const { return caption_ == QLatin1String("-"); }

  // Called when the user chooses the item.
  void SetHandler(std::function<void()> onClick) { onClick_ = std::move(onClick); }
  void Click();

  QAction* Action() { return action_.get(); }
  // A submenu under this item (menus that hold other items).
  QMenu* SubMenu();
  bool HasSubMenu() const { return subMenu_ != nullptr; }

 private:
  void Refresh();

  QString name_;
  QString caption_;
  QString tag_;
  QString shortcut_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  std::function<void()> onClick_;
  std::unique_ptr<QAction> action_;
  std::unique_ptr<QMenu> subMenu_;
};

// An indexed set of menu items, in Index order with gaps allowed. Touching a missing Index is
// RunError 9, as is loading one that exists.
class MenuItemArray {
 public:
  explicit MenuItemArray(QString name = {}) : name_(std::move(name)) {}
  const QString& Name() const { return name_; }

  MenuItem& operator()(int index);
  const MenuItem& operator()(int index) const;
  bool Exists(int index) const { return items_.count(index) != 0; }
  // Loads item index as a copy of the lowest item's caption, check mark and states.
  MenuItem& Load(int index);
  void Unload(int index);
  int LBound() const;  // RunError 9 when empty
  int UBound() const;
  int Count() const { return static_cast<int>(items_.size()); }
  const std::map<int, std::unique_ptr<MenuItem>>& Items() const { return items_; }

  // Called with the Index of the chosen item.
  void SetHandler(std::function<void(int index)> onClick);

  // Shows the set in menu at the place reached so far: items loaded later go there too, in
  // Index order.
  void PlaceIn(QMenu* menu);
  // Brings the menu up to date with the set (done when the menu is about to show).
  void SyncMenu();

 private:
  void Attach(int index, MenuItem& item);
  void Show(int index, MenuItem& item);

  QString name_;
  std::map<int, std::unique_ptr<MenuItem>> items_;
  std::function<void(int)> onClick_;
  QMenu* menu_ = nullptr;
  std::unique_ptr<QAction> end_;  // invisible marker after the set's last item
  bool dirty_ = false;
};
