/*
 * Shows the stored contact that matches a phone number, with its remark on a second tab, or a
 * caller's name and number laid over the contact texts. A lookup that ran marks the view as open,
 * and further lookups are refused until `ResetKontaktView` stores a changed remark and closes it.
 * The record found is kept in `contact` meanwhile, because storing the remark needs its ID. Lookup
 * and store run inside `guarded`, so a failure in them does not keep the panel from carrying on.
 */
#include "callwindow/contact/ContactPanel.h"

#include "base/AllgProz.h"
#include "base/Prompter.h"
#include "callwindow/CallWindowLog.h"
#include "callwindow/contact/BemerkungPage.h"
#include "callwindow/contact/ContactPictures.h"
#include "data/TDMDbIsam.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

namespace {

// Contact fields shown on the panel, with their captions, in order.
const std::pair<const char*, const char*> ShownFields[] = {
    {"Anrede", "Anrede:"}, {"Titel", "Titel:"}, {"Vorname", "Vorname:"}, {"Name", "Name:"},
    {"Arbeit", "Arbeit:"}, {"Mobil", "Mobil:"}, {"Privat", "Privat:"},   {"Firma", "Firma:"}};

// Contact data and the caller's name come from outside: never interpreted as markup.
QLabel* plainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The label takes the size of its first picture and keeps it. With scaled contents, a photo set
// later is fitted into that size, whatever its own measures and proportions.
QLabel* pictureLabel(QWidget* parent, const QString& name, const QPixmap& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setScaledContents(true);
    label->setFixedSize(picture.size());
    label->setPixmap(picture);
    return label;
}

} // namespace

ContactPanel::ContactPanel(TDMDbIsam* data, QWidget* parent)
    : QWidget(parent)
    , data(data) {
    setObjectName(QStringLiteral("ContactPanel"));
    PCKontakt = new QTabWidget(this);
    PCKontakt->setObjectName(QStringLiteral("PCKontakt"));

    PanKontakt = new QFrame;
    PanKontakt->setObjectName(QStringLiteral("PanKontakt"));
    PanKontaktImage = new QFrame(PanKontakt);
    PanKontaktImage->setObjectName(QStringLiteral("PanKontaktImage"));
    PanKontaktImage->setFrameShape(QFrame::StyledPanel);
    ImageKontakt =
        pictureLabel(PanKontaktImage, QStringLiteral("ImageKontakt"), defaultContactPicture());
    auto* imageLayout = new QVBoxLayout(PanKontaktImage);
    imageLayout->setContentsMargins(2, 2, 2, 2);
    imageLayout->addWidget(ImageKontakt);
    imageLayout->addStretch();

    // the unknown-caller panel lies over the contact texts, in the same cell
    auto* dataArea = new QWidget(PanKontakt);
    auto* dataLayout = new QGridLayout(dataArea);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    // The texts become a child of `dataArea` before the unknown-caller panel is made. Later
    // siblings lie on top, so swapping the two steps would put the texts over the panel.
    dataLayout->addWidget(createTexts(), 0, 0);
    createUnknownPanel(dataArea);
    dataLayout->addWidget(PanKontaktUnbekannt, 0, 0);

    auto* panLayout = new QHBoxLayout(PanKontakt);
    panLayout->addWidget(PanKontaktImage, 0, Qt::AlignTop);
    panLayout->addWidget(dataArea, 1);
    PCKontakt->addTab(PanKontakt, QStringLiteral("Kontakt"));

    TSKontaktBemerkung = new BemerkungPage;
    const int remarkTab = PCKontakt->addTab(TSKontaktBemerkung, QStringLiteral("Bemerkung"));
    PCKontakt->setTabToolTip(remarkTab, TSKontaktBemerkung->toolTip());
    // The page only asks for the store; a click on post and the closing of the view both end in
    // `postBemerkung`.
    connect(TSKontaktBemerkung, &BemerkungPage::postRequested, this,
            [this] { guarded([this] { postBemerkung(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PCKontakt);
}

QWidget* ContactPanel::createTexts() {
    auto* texts = new QWidget;
    auto* form = new QFormLayout(texts);
    for (const auto& [field, caption] : ShownFields) {
        QLabel* value = plainLabel(texts, QStringLiteral("DBText") + QLatin1String(field));
        // The field name is both the column read in `showContact` and the end of the label's
        // object name, as in `DBTextVorname`. A new entry in `ShownFields` is thus shown and
        // cleared without further code, provided the lookup returns that column.
        fieldTexts.append({QLatin1String(field), value});
        form->addRow(QString::fromUtf8(caption), value);
    }
    return texts;
}

void ContactPanel::createUnknownPanel(QWidget* parent) {
    PanKontaktUnbekannt = new QFrame(parent);
    PanKontaktUnbekannt->setObjectName(QStringLiteral("PanKontaktUnbekannt"));
    PanKontaktUnbekannt->setToolTip(QStringLiteral("Unbekannter Kontakt"));
    // Without a filled background the contact texts underneath would show through.
    PanKontaktUnbekannt->setAutoFillBackground(true);
    LabNameData = plainLabel(PanKontaktUnbekannt, QStringLiteral("LabNameData"));
    LabArbeitData = plainLabel(PanKontaktUnbekannt, QStringLiteral("LabArbeitData"));
    auto* callerTexts = new QVBoxLayout;
    callerTexts->addWidget(LabNameData);
    callerTexts->addWidget(LabArbeitData);
    callerTexts->addStretch();
    auto* layout = new QHBoxLayout(PanKontaktUnbekannt);
    layout->addWidget(
        pictureLabel(PanKontaktUnbekannt, QStringLiteral("ImageUnbekannt"), unknownCallerPicture()),
        0, Qt::AlignTop);
    layout->addLayout(callerTexts, 1);
    PanKontaktUnbekannt->hide();
}

// Only the pointer is kept, so the source must outlive its use here. It is asked anew at each
// lookup, so changed settings count from the next one; with null the defaults apply.
void ContactPanel::setSettings(const PresentationSettingsSource* s) {
    source = s;
}

PresentationSettings ContactPanel::settings() const {
    return source ? source->presentationSettings() : PresentationSettings{};
}

// Leaves `open` and `contact` alone: the panel just covers the texts until `showContact` or
// `ResetKontaktView` hides it.
void ContactPanel::showUnknownCaller(const QString& name, const QString& number) {
    LabNameData->setText(name);
    LabArbeitData->setText(number);
    PanKontaktUnbekannt->show();
}

// Returns true only when a contact is now shown. False covers a lookup switched off, a number that
// normalizes to nothing, a view still open, no connection, a failed query and no match.
bool ContactPanel::SearchAndViewKontakt(const QString& number) {
    if (!settings().kontaktSuchen || allgProz().NormalizeNumber(number).isEmpty())
        return false;
    if (open || !data || !data->isConnected())
        return false;
    bool found = false;
    guarded([&] {
        QSqlQuery matches = data->SearchKontakteByNumber(number);
        // Set once the query has run, with or without a match. If the search throws, the flag
        // stays clear and the next call can try again.
        open = true;
        // Of several matches only the first is shown.
        if (matches.next()) {
            showContact(matches.record());
            found = true;
        }
    });
    return found;
}

// Changes nothing on the panel and, unlike `SearchAndViewKontakt`, asks neither the search setting
// nor whether a view is open.
bool ContactPanel::hasContactFor(const QString& number) const {
    if (allgProz().NormalizeNumber(number).isEmpty() || !data || !data->isConnected())
        return false;
    // Only a hint hangs on the answer: a store that cannot be read yet (its tables still being
    // made) says nothing here; the lookup itself reports its failures.
    try {
        return data->SearchKontakteByNumber(number).next();
    } catch (const std::exception& e) {
        qCDebug(lcCallWindow).noquote() << "no contact lookup for the hint:" << e.what();
        return false;
    }
}

void ContactPanel::showContact(const QSqlRecord& found) {
    // A copy of the row, so it stays usable after the query is gone.
    contact = found;
    for (const auto& [field, text] : std::as_const(fieldTexts))
        text->setText(found.value(field).toString());
    // With no photo, or with data that is no readable image, the label keeps its present picture,
    // which is the default one after `ResetKontaktView`.
    const QVariant foto = found.value(QStringLiteral("Foto"));
    QPixmap photo;
    if (!foto.isNull() && photo.loadFromData(foto.toByteArray()))
        ImageKontakt->setPixmap(photo);
    PanKontaktUnbekannt->hide();
    TSKontaktBemerkung->load(found.value(QStringLiteral("Bemerkung")).toString());
}

// Returns whether a view was open. Picture and unknown-caller panel are reset in either case,
// since `showUnknownCaller` works without an open view.
bool ContactPanel::ResetKontaktView() {
    ImageKontakt->setPixmap(defaultContactPicture());
    PanKontaktUnbekannt->hide();
    if (!open)
        return false;
    // a failed store is shown; the view still closes, or no later call could be looked up
    if (TSKontaktBemerkung->isModified())
        guarded([this] { postBemerkung(); });
    // Comes after the store, as it clears both the remark's text and the ID the update needs.
    closeKontakt();
    return true;
}

void ContactPanel::closeKontakt() {
    open = false;
    // The emptied record is what makes `postBemerkung` do nothing while no contact is shown.
    contact.clear();
    for (const auto& shown : std::as_const(fieldTexts))
        shown.second->clear();
    TSKontaktBemerkung->clear();
}

void ContactPanel::postBemerkung() {
    if (contact.isEmpty() || !data)
        return;
    // Text and ID are bound as parameters, so quotes in a remark need no escaping. Only the remark
    // column is written; other fields of the row stay as stored.
    data->Database().exec(QStringLiteral("UPDATE Kontakte SET Bemerkung = :Bemerkung\n"
                                         "WHERE ID = :ID"),
                          {{QStringLiteral("Bemerkung"), TSKontaktBemerkung->text()},
                           {QStringLiteral("ID"), contact.value(QStringLiteral("ID"))}});
    // Reached only if the update did not throw; otherwise the page still counts as modified.
    TSKontaktBemerkung->markPosted();
}

} // namespace qvn
