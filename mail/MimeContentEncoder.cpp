/*
 * Leaves the encoding itself to the subclasses.
 */
#include "MimeContentEncoder.h"

MimeContentEncoder::MimeContentEncoder(QObject* parent) : QObject(parent) {}
