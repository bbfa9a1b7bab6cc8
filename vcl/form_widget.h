#pragma once
// The window of a TForm. Internal to the layer.

#include <QWidget>

#include "vcl/accessibility.h"

class TForm;

namespace vcl {

// Reports closing, hiding, showing and resizing back to its form.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* form);

  TForm* form() const { return form_; }
  Announcer* announcer() { return &announcer_; }
  // Makes the window a dialog of owner's window, kept above it.
  void BecomeDialogOf(QWidget* owner);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TForm* form_;
  Announcer announcer_{this};
};

}  // namespace vcl
