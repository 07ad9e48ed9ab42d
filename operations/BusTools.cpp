/*
 * Single-frame work on the display list: asking each board for its state, and giving boards a new
 * address. refreshStatus() walks the rows in order and writes what came back through a
 * DeviceController, while the two address functions send one SetAddress frame and judge it by
 * whether a reply came. The port must already be open, since nothing here opens or closes it.
 */
#include "operations/BusTools.h"

#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"

namespace {

quint8 rowAddress(DeviceModel *devices, int row)
{
    return quint8(devices->index(row, DeviceModel::ColAddress).data().toInt());
}

} // namespace

QList<std::optional<StatusAnswer>> refreshStatus(DataSender *sender, DeviceModel *devices)
{
    DeviceController controller(devices);
    QList<std::optional<StatusAnswer>> answers;
    for (int row = 0; row < devices->rowCount(); ++row) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, rowAddress(devices, row), QByteArray());
        // While the link counts answers as doubtful, a readable reply is dropped too, so the row
        // is handled like that of a silent board.
        const std::optional<StatusAnswer> answer =
            sender->link()->answersDoubtful() ? std::nullopt : readStatusAnswer(received);
        // Appended before the port check below, so a row whose request lost the line still has its
        // empty entry and list positions equal row numbers.
        answers.append(answer);
        const QModelIndex index = devices->index(row, DeviceModel::ColEnabled);
        if (answer) {
            controller.setAnsweredStatus(index, answer->status);
            controller.setLength(index, answer->length);
        } else {
            controller.setSilent(index);
        }
        // The line is gone: the other boards cannot answer either.
        if (!sender->isPortOpen())
            break;
    }
    return answers;
}

bool forceAddress(DataSender *sender, quint8 newAddress)
{
    const QByteArray received =
        sender->sendFrame(CommandCode::SetAddress, AnyAddress, QByteArray(1, char(newAddress)));
    return isAnswered(received);
}

bool changeAddress(DataSender *sender, DeviceModel *devices, int row, quint8 newAddress)
{
    const QModelIndex address = devices->index(row, DeviceModel::ColAddress);
    // Checked before sending: an invalid index holds no data, its address would read as 0, and the
    // frame would go to address 0.
    if (!address.isValid())
        return false;
    const QByteArray received = sender->sendFrame(CommandCode::SetAddress, rowAddress(devices, row),
                                                  QByteArray(1, char(newAddress)));
    if (!isAnswered(received))
        return false;
    devices->setData(address, int(newAddress));
    return true;
}
