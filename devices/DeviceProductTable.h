#pragma once

#include <QString>
#include <QtGlobal>

// The maker's products as the device tree names and pictures them, by product id.
class DeviceProductTable
{
public:
    struct Product
    {
        quint16 id;
        const char* name;
        // The picture stands beside the name in a table instead of before it.
        bool tableForm;
        // The picture is scaled to 64 pixels high instead of 300 pixels wide.
        bool byHeight;
    };

    // The product of an id, or null for an id the table does not hold (also 0).
    static const Product* find(quint16 productId);
    // The product's name; empty for an unknown id.
    static QString name(quint16 productId);
    // The resource path of the product's picture.
    static QString imagePath(quint16 productId);
    // The picture and name as rich text for the tooltip; empty for an unknown id.
    static QString toolTip(quint16 productId);
    // Number of products in the table.
    static int count();
    static const Product& at(int index);
};
