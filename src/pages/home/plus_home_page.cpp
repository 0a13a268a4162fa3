#include "pages/home/plus_home_page.h"

PlusHomePage::PlusHomePage(QList<VwChannelVO> vwChannelVOS, QWidget* parent)
    : PlaceholderPage(QStringLiteral("PlusHomePage"), parent), vwChannelVOS_(std::move(vwChannelVOS)) {}
