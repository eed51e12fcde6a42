#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qvn {

// Settings page "Info": version information, the update check and the network adapters
// button.
class PageInfo : public QWidget {
    Q_OBJECT
public:
    explicit PageInfo(QWidget* parent = nullptr);

    QLabel* LabCompany;
    QLabel* LabDescription;
    QLabel* LabVersion;
    QLabel* LabCopyright;
    QLabel* LabDatabase;
    QPushButton* ButUpdate;
    QLineEdit* EdiUpdateUrl; // where "Update?" reads the release description
    QPushButton* ButIpInfo;
};

} // namespace qvn
