#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvn {

class DbConnection;

// Edits one speed-dial key: its destination and label, with a preview of the key's caption.
// Tag holds the ID of the key to edit, or -1 for the first free key.
class TDFZielKfg : public QDialog {
    Q_OBJECT
public:
    TDFZielKfg(DbConnection& db, QWidget* parent = nullptr);

    int Tag = -1;
    // Finds the key to edit (Tag, else the first free one); false when every key is used
    // (said to the user), then the editor is not shown.
    bool locateKey();
    // Moves to key `id`, saving a pending change first.
    void moveToKey(int id);
    // Starts a change of the current key with these values.
    void prefill(const QString& ziel, const QString& beschriftung);
    int currentId() const { return m_id; }
    bool isEditing() const;

    QLineEdit* DBEdiZiel;
    QLineEdit* DBEdiBeschriftung;
    QPushButton* ButPreview;
    QAction* ActPost;
    QPushButton* ButPost;
    QPushButton* ButClose;

Q_SIGNALS:
    // The row of key `id` was saved.
    void keySaved(int id);

private:
    void load(int id);
    void edited();
    void post();

    DbConnection& m_db;
    int m_id = -1;
    QString m_ziel;
    QString m_beschriftung;
    bool m_loading = false;
};

} // namespace qvn
