// The floor for start-up time and memory: a minimal Qt Quick Controls window in the app's style,
// measured the same way as Mensurio (with --smoke-test it closes after its first frame).

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickView>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickView window;
    window.setTitle(QStringLiteral("Floor"));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setGeometry(160, 80, 420, 780);
    window.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    if (QGuiApplication::arguments().contains(QStringLiteral("--smoke-test"))) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [&window] {
                std::puts("first frame");
                std::fflush(stdout);
                window.close();
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    window.show();
    return QGuiApplication::exec();
}
