#pragma once

#include "callwindow/speeddial/TDFZielKfg.h"
#include "data/SpeedDialTable.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

namespace qvn {

class DbConnection;

// The 48 speed-dial keys ("Zieltasten"), a page of the call window. A click dials a key's
// destination; while editing is off the keys can be dragged into another order, which is
// saved or discarded with the two arrangement actions (and saved anyway at the program's
// end). The keys also fill the call window's "&Direktwahl" menu.
class TDFZielUse : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyCount = 48;

    // `db` is the program-data database; `direktwahl` the menu the keys fill (may be null).
    TDFZielUse(DbConnection& db, QMenu* direktwahl, QWidget* parent = nullptr);
    ~TDFZielUse() override;

    void LoadKeys();
    void SaveKeys();
    // Shows key `id` as its table row now holds it.
    void RefreshKey(int id);
    void BuildDirektwahlMenu();
    // Opens the editor on the first free key with this destination and label.
    void NewKeyFromNumber(const QString& number, const QString& label);
    // Moves the key at `from` to position `to` (a drag between keys).
    void moveKey(int from, int to);
    // The end of the program: the arrangement is saved and the window closes for good.
    void closeForGood();

    QToolButton* key(int position) const { return m_buttons.at(position); }
    const SpeedDialKey& keyAt(int position) const { return m_keys.at(position); }
    TDFZielKfg* editor() const { return m_editor; }
    bool arrangementChanged() const { return m_arrangementChanged; }
    int selectedKey() const { return m_selectedKey; }
    // The right-button menu over the key at `position` (-1: over no key), opened at `globalPos`.
    void openKeyMenu(int position, const QPoint& globalPos);

    int Tag = 0;
    QWidget* ButtonGroup1;
    QToolButton* TBEditZieltasten;
    QToolButton* TBAnordnungSpeichern;
    QToolButton* TBAnordnungVerwerfen;
    QAction* ActZieltastenEditieren;
    QAction* ActAnordnungSpeichern;
    QAction* ActAnordnungVerwerfen;
    QMenu* PopupMenuZielKfg;
    QAction* ZielEdit;
    QAction* ZielDelete;

Q_SIGNALS:
    void dialRequested(const QString& destination);
    // A close request while the window floats: it goes back to its page.
    void dockRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildKeys();
    void showKey(int position);
    void keyClicked(int position);
    void editingToggled(bool on);
    void setArrangementChanged(bool changed);
    void deleteSelectedKey();
    int keyUnder(const QPoint& globalPos) const;

    DbConnection& m_db;
    QPointer<QMenu> m_direktwahl;
    QList<QToolButton*> m_buttons;
    QList<SpeedDialKey> m_keys; // in the order shown
    QPointer<TDFZielKfg> m_editor;
    int m_selectedKey = -1;
    bool m_arrangementChanged = false;
    bool m_tableMissing = false;
    int m_dragFrom = -1;
    QPoint m_pressPos;
};

} // namespace qvn
