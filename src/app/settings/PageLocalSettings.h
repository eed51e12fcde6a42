#pragma once

#include <QWidget>

class QLineEdit;

namespace qvn {

// Settings page "Local Settings": the dialing rules of this workstation.
class PageLocalSettings : public QWidget {
    Q_OBJECT
public:
    explicit PageLocalSettings(QWidget* parent = nullptr);

    QLineEdit* EdiCountryCode;
    QLineEdit* EdiPrefixNational;
    QLineEdit* EdiAreaCode;
    QLineEdit* EdiPrefixInternational;
    QLineEdit* EdiBaseNumber;
    QLineEdit* EdiNst;
    QLineEdit* EdiAmtskennziffer;
    QLineEdit* EdiAnzahlZiffern;
};

} // namespace qvn
