/*
 * Turns the XML body of a dialog event notification into a DialogInfo, or into nothing when a part
 * it reads breaks a rule. parseDialogInfo() checks the size and hands the body to a Reader, whose
 * read() takes the root and calls readDialog() for the dialogs directly below it. Both advance the
 * same stream and share m_depth, so whatever consumes a start or end element has to keep that
 * count right. Faults found on the way are kept in m_failed and checked before a result is
 * returned.
 */
#include "telephony/desk/DialogInfo.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qvn {

namespace {
const QLatin1String Namespace("urn:ietf:params:xml:ns:dialog-info");

std::optional<DialogInfoDialog::State> stateOf(QStringView text) {
    using State = DialogInfoDialog::State;
    static const std::pair<const char*, State> states[] = {{"trying", State::Trying},
                                                           {"proceeding", State::Proceeding},
                                                           {"early", State::Early},
                                                           {"confirmed", State::Confirmed},
                                                           {"terminated", State::Terminated}};
    // Matching is case-sensitive; a word outside the table gives nothing, which makes readDialog()
    // and then read() refuse the document.
    for (const auto& [name, state] : states) {
        if (text.trimmed() == QLatin1String(name))
            return state;
    }
    return std::nullopt;
}

// Reads documents element by element and counts what it meets against the limits.
class Reader {
public:
    explicit Reader(const QByteArray& body)
        : m_xml(body) {}

    std::optional<DialogInfo> read() {
        if (!nextElement() || m_xml.name() != QLatin1String("dialog-info") ||
            m_xml.namespaceUri() != Namespace)
            return std::nullopt;
        DialogInfo info;
        const QXmlStreamAttributes a = m_xml.attributes();
        bool versionOk = false;
        info.version = a.value(QLatin1String("version")).toUInt(&versionOk);
        const QStringView state = a.value(QLatin1String("state"));
        if (!versionOk || (state != QLatin1String("full") && state != QLatin1String("partial")))
            return std::nullopt;
        info.full = state == QLatin1String("full");
        info.entity = bounded(a.value(QLatin1String("entity")).toString());
        const int rootDepth = m_depth;
        // readDialog() consumes its end element too, so m_depth is back at rootDepth for the next
        // pass. Other elements are walked through, and a dialog nested deeper is ignored.
        while (nextElement()) {
            if (m_depth == rootDepth + 1 && m_xml.name() == QLatin1String("dialog")) {
                if (info.dialogs.size() == DialogInfoLimits::MaxDialogs)
                    return std::nullopt;
                auto dialog = readDialog();
                if (!dialog)
                    return std::nullopt;
                info.dialogs << *dialog;
            }
        }
        // nextElement() returns false both at the regular end and on a fault, and a child inside a
        // text element shows only as a reader error, so both are asked here.
        if (m_failed || m_xml.hasError())
            return std::nullopt;
        return info;
    }

private:
    // The next start element; false at the end or on any fault (then m_failed).
    bool nextElement() {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                m_failed = true;
                return false;
            case QXmlStreamReader::StartElement:
                if (++m_depth > DialogInfoLimits::MaxDepth) {
                    m_failed = true;
                    return false;
                }
                return true;
            case QXmlStreamReader::EndElement:
                --m_depth;
                break;
            case QXmlStreamReader::Invalid:
                m_failed = true;
                return false;
            default:
                break;
            }
        }
        return false;
    }

    QString bounded(const QString& text) {
        // Measured before trimming, so padding counts too. The text is still returned: the caller
        // goes on, and the flag makes the document fail at a later check.
        if (text.size() > DialogInfoLimits::MaxTextLength)
            m_failed = true;
        return text.trimmed();
    }

    // The text of the current element, which holds no child.
    QString text() {
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // readElementText() has consumed the end element, which neither loop will see, so the
        // count is taken back here.
        --m_depth;
        return bounded(t);
    }

    std::optional<DialogInfoDialog> readDialog() {
        DialogInfoDialog dialog;
        const QXmlStreamAttributes a = m_xml.attributes();
        dialog.id = bounded(a.value(QLatin1String("id")).toString());
        dialog.callId = bounded(a.value(QLatin1String("call-id")).toString());
        dialog.incoming = a.value(QLatin1String("direction")) == QLatin1String("recipient");
        if (dialog.id.isEmpty())
            return std::nullopt;
        // With the dialog at depth 2, state and remote open at 3 and identity at 4. The end of
        // remote takes the count to 2, below remoteDepth 3, and closes it; the end of the dialog
        // takes it to 1, below depth, and ends the loop.
        const int depth = m_depth;
        bool stateSeen = false;
        bool inRemote = false;
        int remoteDepth = 0;
        while (!m_failed && !m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (--m_depth < depth)
                    break;
                if (inRemote && m_depth < remoteDepth)
                    inRemote = false;
                continue;
            }
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference ||
                token == QXmlStreamReader::Invalid) {
                m_failed = true;
                break;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (++m_depth > DialogInfoLimits::MaxDepth) {
                m_failed = true;
                break;
            }
            const QStringView name = m_xml.name();
            if (m_depth == depth + 1 && name == QLatin1String("state")) {
                const auto state = stateOf(text());
                if (!state)
                    return std::nullopt;
                dialog.state = *state;
                stateSeen = true;
            } else if (m_depth == depth + 1 && name == QLatin1String("remote")) {
                inRemote = true;
                remoteDepth = m_depth;
            } else if (inRemote && m_depth == remoteDepth + 1 &&
                       name == QLatin1String("identity")) {
                // Read before text(), which moves the reader past the element and its attributes.
                const QString display =
                    m_xml.attributes().value(QLatin1String("display")).toString();
                dialog.remoteName = bounded(display);
                dialog.remoteNumber = uriNumber(text());
            }
        }
        // A dialog without a state is refused rather than reported with the default Trying.
        if (m_failed || !stateSeen)
            return std::nullopt;
        return dialog;
    }

    QXmlStreamReader m_xml;
    int m_depth = 0;
    bool m_failed = false;
};
} // namespace

QString uriNumber(const QString& uri) {
    // For "<sip:201@pbx;user=phone>" the brackets and the scheme go first, leaving
    // "201@pbx;user=phone", and the cut at "@" gives "201"; a rest without a delimiter is returned
    // whole.
    QString rest = uri.trimmed();
    if (rest.startsWith(u'<') && rest.endsWith(u'>'))
        rest = rest.mid(1, rest.size() - 2);
    for (const QLatin1String scheme :
         {QLatin1String("sips:"), QLatin1String("sip:"), QLatin1String("tel:")}) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            rest = rest.mid(scheme.size());
            break;
        }
    }
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[@;?>]")));
    return end < 0 ? rest : rest.left(end);
}

std::optional<DialogInfo> parseDialogInfo(const QByteArray& body) {
    if (body.size() > DialogInfoLimits::MaxBytes)
        return std::nullopt;
    return Reader(body).read();
}

} // namespace qvn
