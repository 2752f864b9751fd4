#pragma once

#include <QProxyStyle>

// Fusion, with the drop-down lists opening as plain lists below their box: there a list shows at most
// its maxVisibleItems entries and scrolls, where Fusion's own menu-like popup grows with the entries
// (a list of a hundred cars would be taller than the screen).
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
