// The host's rational time and the tag's frame numbers.
#ifndef KESTROVE_SOURCE_TIME_VALUE_H
#define KESTROVE_SOURCE_TIME_VALUE_H

#include "host/abi/tables.h"

// Numerator then denominator, two adjacent doubles: the host's own layout.
using TimeValue = HostTime;

// The document's current time as the host delivers it; 0/1 when it cannot be read.
TimeValue ReadDocumentTime(HostNode* document);

// The document's frames per second; 0 when it cannot be read.
int32_t ReadFrameRate(HostNode* document);

// The same two reads through handles the caller keeps: id names the
// document's parameter, and value is read into.
TimeValue ReadDocumentTime(HostNode* document, const HostParamId* id, HostValue* value);
int32_t ReadFrameRate(HostNode* document, const HostParamId* id, HostValue* value);
// The frame rate into rate; false, with rate 0, when the host gives none.
bool ReadFrameRate(HostNode* document, const HostParamId* id, HostValue* value, int32_t* rate);

// floor(fps * numerator) / floor(denominator), truncated toward zero. A
// quotient past the 32-bit range saturates; one that is not a number gives 0.
int32_t FrameOfTime(const TimeValue& time, int32_t fps);

// Each magnitude rounded to a whole number (halves up), the sign on the
// numerator, a denominator of at least 1, then normalised. A non-finite
// argument gives 0/1.
TimeValue TimeFromFraction(double numerator, double denominator);

// s clamped to +-1e15, at millisecond resolution, normalised. A non-finite
// argument gives 0/1.
TimeValue TimeFromSeconds(double seconds);

// TimeFromFraction(frame, fps).
TimeValue TimeOfFrame(int32_t frame, int32_t fps);

// Reduces t by the greatest common divisor of its magnitudes: integer Euclid
// below 2147483520, floating Euclid from there. A magnitude below 0.001, a
// denominator that truncates to 0 or a non-finite field gives 0/1.
void NormalizeTime(TimeValue& t);

#endif
