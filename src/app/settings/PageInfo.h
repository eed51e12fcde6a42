#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qvn {

// Settings page "Info": version information and the network adapters button.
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
    QPushButton* ButIpInfo;
};

} // namespace qvn
