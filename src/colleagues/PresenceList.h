#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

namespace qvn {

// The presence list `AdvSLBPraesenz`: one item per paired colleague with its identity text as
// caption, the status text as notes, the time of the last change as info, a state picture on
// the left and a chat picture on the right. Items stay sorted by caption; a letter bar beside
// it jumps to the first colleague of a letter.
class PresenceList : public QListWidget {
    Q_OBJECT
public:
    enum Role { NotesRole = Qt::UserRole + 1, InfoRole, GraphicRole, TagRole };
    // Indexes of the state pictures.
    static constexpr int InCall = 0;
    static constexpr int Reachable = 5;
    static constexpr int Ringing = 6;

    explicit PresenceList(QWidget* parent = nullptr);

    // The row of the item with this caption, -1 without one.
    int rowOf(const QString& caption) const;
    void setState(QListWidgetItem* item, int graphic, const QString& notes);
    void setNotes(QListWidgetItem* item, const QString& notes);
    static QPixmap statePicture(int graphic);

    // "Präsenz [n]": what the hidden footer would show.
    QString footerCaption() const;

Q_SIGNALS:
    void graphicLeftClicked(int row);
    void graphicRightClicked(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace qvn
