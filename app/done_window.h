#pragma once
// The done window: a frameless blue box saying "Done processing" that closes on a click or a key.
#include <QWidget>

class QLabel;

class doneprocessing : public QWidget {
  Q_OBJECT

public:
  doneprocessing();

  QLabel* Label1() const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Layout();
  void CreateControls();
};

// The done window's one instance: made when none is open, then shown and brought to the front.
void ShowDoneWindow();
// The open done window, or nullptr.
doneprocessing* DoneWindowIfOpen();
