#pragma once
// Makes the page of each bottom tab from its record, by page type. The shell's page
// builder hands it to the shell, so that the controller knows only the records.

class QWidget;
struct ApplicationVO;

class ApplicationTabFactory {
 public:
  // The tab's page; the bar page takes it.
  static QWidget* makePage(const ApplicationVO& tab);
};
