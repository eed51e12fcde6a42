// The user's side of a TAPI line on the simulated telephone system, in a process of its own:
// the real data module and TAPI link write the journal of the calls that qvn-linesim commands
// (the crash test) bring in, and every second incoming call is answered. Prints "R" once the
// line is open, "B <call id>" once a call's journal row is written and "E <call id>" once its
// end is. Runs until it is killed.
//   qvn_line_journal_driver <data folder> <program-data folder>
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "data/TDMDbIsam.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace qvn;

namespace {
void report(const char* what, quint32 callId = 0) {
    if (callId)
        std::printf("%s %u\n", what, callId);
    else
        std::printf("%s\n", what);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    test::ScriptedPrompter prompter; // a box would wait for a user who is not there
    TDMDbIsam dm;
    dm.DataDir = QString::fromLocal8Bit(argv[1]);
    dm.ProgramDataDir = QString::fromLocal8Bit(argv[2]);
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    qvn::test::LinkSettingsValues settings;
    std::unique_ptr<TFLinkTapi> link;
    QObject::connect(&dm, &TDMDbIsam::preparationFinished, &dm, [&] {
        QTimer::singleShot(0, &dm, [&] {
            link = std::make_unique<TFLinkTapi>(settings, &dm);
            if (link->ActivateDevice(0) != LinkResult::Ok)
                return QCoreApplication::exit(1);
            // Connected after the link's own handlers, so these run once the link has written.
            ThbTapiLine* line = link->hbTapiLine1;
            QObject::connect(line, &ThbTapiLine::callBegin, line, [](ThbTapiCall* call) {
                report("B", call->callId());
                if (call->isIncoming() && call->callId() % 2 == 0)
                    QTimer::singleShot(0, call, [call] {
                        try {
                            call->answer();
                        } catch (const std::exception&) {
                            // the far end hung up first: nothing to answer
                        }
                    });
            });
            QObject::connect(line, &ThbTapiLine::callEnd, line,
                             [](ThbTapiCall* call) { report("E", call->callId()); });
            report("R");
        });
    });
    dm.startLogIn();
    const int rc = app.exec();
    for (const QString& text : prompter.texts())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    return rc;
}
