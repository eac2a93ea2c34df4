// The endpoint table the controller hands to the RDM windows: made by the factory the user
// interface installs, it follows the sub-device's endpoint updates.
#include "../rdm/RdmSlotFixture.h"
#include "RdmEndpointTreeModel.h"

#include <QSignalSpy>
#include <QtTest>

class TestEndpointModel : public QObject
{
    Q_OBJECT
private slots:
    void followsEndpointUpdates()
    {
        RdmSlotFixture f;
        f.control.setEndpointModelFactory(&RdmEndpointTreeModel::create);
        QAbstractItemModel* root = f.control.getRdmEndpointTreeModel(f.dev, quint16(0));
        QVERIFY(qobject_cast<RdmEndpointTreeModel*>(root));
        QCOMPARE(root->rowCount(), 1);
        QCOMPARE(root->data(root->index(0, 0)).toInt(), 1);

        QSignalSpy reset(root, &QAbstractItemModel::modelReset);
        f.dev->addEndpoint(2, new RdmEndpointInfo(2, f.dev, f.dev));
        emit f.dev->rdmUpdateEndDevices(f.dev);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(root->rowCount(), 2);
        QCOMPARE(root->data(root->index(1, 0)).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEndpointModel)
#include "tst_endpointmodel.moc"
