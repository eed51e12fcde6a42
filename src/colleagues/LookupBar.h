#pragma once

#include <QWidget>

class QListWidget;

namespace qvn {

// The letter bar beside the presence list: "A" to "Z" and "#" for every other first character.
// A letter with at least one colleague is drawn bold and jumps to the first of them; the
// others are grey and do nothing. Umlauts count under their base letter.
class LookupBar : public QWidget {
    Q_OBJECT
public:
    explicit LookupBar(QListWidget& list, QWidget* parent = nullptr);

    static QString letters();
    // The bar's letter of a caption.
    static QChar letterOf(const QString& caption);
    // Letters that have a colleague now.
    QString activeLetters() const;
    // Where a letter is drawn (and clicked).
    QRect letterRect(QChar letter) const;
    // Makes the first colleague of that letter current and scrolls to it; false without one.
    bool jumpTo(QChar letter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int firstRowOf(QChar letter) const;

    QListWidget& m_list;
};

} // namespace qvn
