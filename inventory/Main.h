#pragma once

#include <QMainWindow>

// Quillmoor's main window.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
};
