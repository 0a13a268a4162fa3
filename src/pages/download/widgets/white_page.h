#pragma once
// The white background of the offline library's pages.

class QVBoxLayout;
class QWidget;

// Makes `page` a white page and answers its column (no margins, no spacing).
QVBoxLayout* whitePageColumn(QWidget* page);
