// TSetup: the settings dialog of Configure mode.
//
// Every control writes its value straight into the process-wide SaverSettings; the dialog keeps
// no copy. OK writes all eight values to the key store and closes; Cancel, Escape and any other
// close write nothing. Test runs the show modally on the values as they stand. The dialog becomes
// active when it is first shown and again when a test run ends; each time it sets every control
// from the settings (FormActivate).
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "platform/random.h"
#include "saver/host/settings.h"

namespace qm::platform {
class Registry;
}

namespace qm::saver {

class TScreenPage;
class TTransitionsPage;
class TMusicPage;
class TAboutPage;
class TServicesPage;
class TPicturesPage;

// The preview files of the dialog, in GetTempDirectory(); deleted when it closes.
inline constexpr const char* kFullScreenSampleFile = "jj11.bmp";
inline constexpr const char* kSmallSampleFile = "jj12.bmp";

// Writes the eight values of `s` to the settings key (created when missing), in the order the
// saver has always written them. Throws qm::platform::RegistryError at the first value that
// cannot be written; the values before it stay written.
void WriteSettings(platform::Registry& registry, const SaverSettings& s);

class TSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TSetup(QWidget* parent = nullptr);
  TSetup(SaverSettings& settings, platform::SeededRandom& random, QWidget* parent = nullptr);
  ~TSetup() override;

  void FormCreate();
  // Sets the colour, the preview files and every control from the settings. An error is shown
  // in the error box and skips the rest; a preview file that cannot be written closes the dialog
  // without a message.
  void FormActivate();
  void dddClick();  // OK
  void eeeClick();  // Cancel
  void fffClick();  // Test
  // Deletes the preview files; runs on every way the dialog closes.
  void FormClose();
  void timerRandomImageTimer();
  void redrawMonitor();

  bool FirstActivation = false;

  QTabWidget* PageControl1;
  TScreenPage* TabScreen;
  TTransitionsPage* TabTransitions;
  TMusicPage* TabMusic;
  TAboutPage* TabAbout;
  TServicesPage* TabServices;
  TPicturesPage* TabPictures;
  QPushButton* OKButton;
  QPushButton* cancelbutton;
  QPushButton* testbutton;
  QTimer* timerRandomImage;

 public slots:
  void done(int result) override;  // every close ends here
  void reject() override;          // Escape and the window's close: Cancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Activate();
  void WritePreviewFiles();
  void LoadPreviewFiles();

  SaverSettings& settings_;
  platform::SeededRandom& random_;
  bool shown_ = false;
  bool closing_ = false;
};

}  // namespace qm::saver
