#pragma once
// The secure Wi-Fi hotspot editor: SSID, protocol (a click steps through the protocols) and key
// (masked, never revealed or copied). Rows keep the stored entry they came from, so a key that
// cannot be unsealed here is written back sealed unless it is typed anew. Apply stores
// "SecureSSIDs" with every key sealed and rebuilds the secure hotspot menu.
#include <functional>

#include "list_settings.h"
#include "shell/editors/row_list_editor.h"

class formSecureHotSpots_Edit : public RowListEditor {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<void()> loadSecureSSIDs;
  };
  formSecureHotSpots_Edit(QList<SecureSSID> entries, Hooks hooks, QWidget* owner);

  static constexpr int kSSID = 0, kProtocol = 1, kKey = 2;
  // Protocols in the order a click steps through them.
  static QString NextProtocol(const QString& protocol);

 protected:
  void LoadRows() override;
  int SourceCount() const override { return static_cast<int>(entries_.size()); }
  TypingResult TypeRule(const EditorRow& row, int column, QChar c, int keptLength) override;
  void ChangeRule(EditorRow& row, int column) override;
  void Edited(EditorRow& row, int column) override;
  bool Blocks(const EditorRow& row) const override;
  bool DeleteEnabled(int rowCount) const override { return rowCount >= 1; }
  void CellClicked(int row, int column) override;
  void Apply() override;

 private:
  QList<SecureSSID> entries_;
  Hooks hooks_;
};
