#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(":: NFS:MW - Rivalscope by Morwick / Překlad by Tobrin ::"));
    window.resize(610, 383);
    window.show();
    return app.exec();
}
