/*
 * Translates the typed text to its dial form; when that is empty, a message quotes at most 60
 * characters of the text and the empty result still goes back to the caller.
 */
#include "links/TypedNumber.h"

#include "base/NumberTranslator.h"
#include "base/Prompter.h"

namespace qvn {

QString typedDialForm(const QString& typed) {
    const QString dial = TNumbr_translator(typed).dial;
    if (dial.isEmpty())
        prompter().message(caption::Info,
                           QStringLiteral("\"%1\" ist keine Rufnummer: gewählt werden nur "
                                          "Nummern. Namen findet \"Suche\" im Telefonbuch.")
                               .arg(typed.left(60)));
    return dial;
}

} // namespace qvn
