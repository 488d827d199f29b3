// The rows of all fifteen name menus: one list, shared, so a typeface is held once however many
// menus show it. Each menu keeps its own selected row.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

class FontNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(names_.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return names_[static_cast<std::size_t>(index.row())];
        return {};
    }
    // Every row at once: the menus hear of them in one insertion.
    void setNames(std::vector<QString> names) {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

private:
    std::vector<QString> names_;
};
