// How the Output tab's cost per piece of run output changes as the output grows: appends
// go to the end of the text, so a piece should cost the same at 1,000 lines as at 200,000.
#include "BenchSupport.h"
#include "Services/NotificationHub.h"
#include "Views/BottomPanel/OutputView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OutputView view;
    view.resize(900, 280);
    view.show();

    const QString piece = QStringLiteral("[ERROR] line of program output, 48 characters\n");
    const int batch = bench::sized(10000, 1000);
    const int batches = bench::sized(20, 10);
    std::printf("pieces so far  microseconds per piece (post + append, layout and scroll once per batch)\n");
    for (int b = 0; b < batches; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < batch; ++i)
            NotificationHub::shared().post(NotificationName::codeOutput, piece);
        QCoreApplication::processEvents(); // the deferred scroll to the end
        const double perPiece = double(timer.nsecsElapsed()) / 1000.0 / batch;
        if (b == 0 || b == 4 || b == 9 || b == batches - 1)
            std::printf("%13d  %.2f\n", (b + 1) * batch, perPiece);
    }
    std::printf("total characters kept: %lld\n", static_cast<long long>(view.output().size()));
    return 0;
}
