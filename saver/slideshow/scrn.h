// TScrn: the full-screen window of the show.
#pragma once

#include <QWidget>
#include <memory>

namespace qm::saver {

class TScrn : public QWidget {
  Q_OBJECT
 public:
  explicit TScrn(QWidget* parent = nullptr);
  ~TScrn() override;

  // The close request (input, the private close message, a signal of the session).
  void RequestClose();

  // Shows the window and runs a local event loop until it has closed (the settings dialog's
  // Test button).
  void ShowModal();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::saver
