// rateboard-barewindow: the yardstick of the start-up bench, a Qt main window
// with one label and nothing else, so that the panel's start is measured
// against what the toolkit itself costs on the same machine at the same time.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Exchange Rates")));
    window.show();
    return app.exec();
}
