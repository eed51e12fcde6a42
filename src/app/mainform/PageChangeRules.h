#pragma once

#include <QObject>
#include <QSet>

class QPushButton;
class QTabWidget;
class QWidget;

namespace qvn {

class SettingsPageHooks;

// The settings window's page change: "Eigenschaften" is shown only on the pages that have it
// (enabled where the page answers it), the current page opens its tables and every other page
// closes its own.
class PageChangeRules : public QObject {
    Q_OBJECT
public:
    PageChangeRules(QTabWidget& pages, QPushButton& properties, QObject* parent = nullptr);

    // Pages below which "Eigenschaften" is shown.
    void addPropertiesPage(QWidget* page);
    // Runs the rules for the current page (also on every change).
    void pageChanged();

private:
    void propertiesPressed();
    static SettingsPageHooks* hooksOf(QWidget* page);

    QTabWidget& m_pages;
    QPushButton& m_properties;
    QSet<QWidget*> m_propertiesPages;
};

} // namespace qvn
