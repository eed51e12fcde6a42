#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace qvn {

class TDMDbIsam;

// The key of a journal row.
struct CallLogKey {
    QDateTime zeitpunkt;
    int callId = 0;
    int handle = 0;
};

// The note dialog ("Gesprächsnotiz") of one journal row: shows the row's `Notiz` as plain text
// and, when it closes in any way, stores the changed note in that row (an emptied note as
// NULL, so the row has no note again). The journal view then re-reads through the data module.
class TDFNotizen : public QDialog {
    Q_OBJECT
public:
    TDFNotizen(TDMDbIsam* data, const CallLogKey& key, QWidget* parent = nullptr);
    // Creates the dialog for the row, shows it modally and frees it.
    static void edit(TDMDbIsam* data, const CallLogKey& key, QWidget* parent = nullptr);

    QPlainTextEdit* DBMemoNotiz;
    QAction* PUNotizLoeschen;
    QPushButton* BtnSchliessen;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString storedNote() const;
    void saveNote();

    QPointer<TDMDbIsam> data;
    CallLogKey key;
    QString loaded;
};

} // namespace qvn
