/*
 * Finds out what a settings page can do by casting it to SettingsPageHooks, so pages without that
 * interface are simply passed over. Registration through addPropertiesPage() decides only whether
 * the button is visible; the cast decides whether it is enabled.
 */
#include "app/mainform/PageChangeRules.h"

#include "app/settings/SettingsPageHooks.h"
#include "base/Prompter.h"

#include <QPushButton>
#include <QTabWidget>

namespace qvn {

PageChangeRules::PageChangeRules(QTabWidget& pages, QPushButton& properties, QObject* parent)
    : QObject(parent)
    , m_pages(pages)
    , m_properties(properties) {
    connect(&m_pages, &QTabWidget::currentChanged, this, &PageChangeRules::pageChanged);
    connect(&m_properties, &QPushButton::clicked, this, &PageChangeRules::propertiesPressed);
}

// Null for a page without hooks and for a null page, which currentWidget() returns while there are
// no tabs.
SettingsPageHooks* PageChangeRules::hooksOf(QWidget* page) {
    return dynamic_cast<SettingsPageHooks*>(page);
}

void PageChangeRules::addPropertiesPage(QWidget* page) {
    if (!page)
        return;
    m_propertiesPages.insert(page);
    // The current page gets pageEntered() again here although no tab changed, so hooks must bear
    // repeated calls.
    pageChanged();
}

void PageChangeRules::pageChanged() {
    QWidget* current = m_pages.currentWidget();
    const bool answered = hooksOf(current) != nullptr;
    m_properties.setVisible(m_propertiesPages.contains(current));
    m_properties.setEnabled(answered);
    m_properties.setToolTip(answered ? QString()
                                     : QStringLiteral("Diese Seite hat keine Eigenschaften"));
    // Leaving first: a page may share a table with the next one.
    for (int i = 0; i < m_pages.count(); ++i) {
        // Guarded page by page, so an error in one does not keep the others from closing.
        if (SettingsPageHooks* hooks = hooksOf(m_pages.widget(i));
            hooks && i != m_pages.currentIndex())
            guarded([hooks] { hooks->pageLeft(); });
    }
    if (SettingsPageHooks* hooks = hooksOf(current))
        guarded([hooks] { hooks->pageEntered(); });
}

void PageChangeRules::propertiesPressed() {
    if (SettingsPageHooks* hooks = hooksOf(m_pages.currentWidget()))
        guarded([hooks] { hooks->showProperties(); });
}

} // namespace qvn
