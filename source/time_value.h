// The host's rational time and the tag's frame numbers.
#ifndef KESTROVE_SOURCE_TIME_VALUE_H
#define KESTROVE_SOURCE_TIME_VALUE_H

#include "host/abi/tables.h"

// Numerator then denominator, two adjacent doubles: the host's own layout.
using TimeValue = HostTime;

// The document's current time into time; false, with time 0/1, when the host
// gives none. id names the document's parameter, and value is read into.
bool ReadDocumentTime(HostNode* document, const HostParamId* id, HostValue* value, TimeValue* time);
// The frame rate into rate; false, with rate 0, when the host gives none.
bool ReadFrameRate(HostNode* document, const HostParamId* id, HostValue* value, int32_t* rate);

// The frame the document stands at, of its time and frame rate; false, with
// frame 0, when the host gives either none. A frame made of a failed read
// would be frame 0 wherever the document stands.
bool ReadCurrentFrame(HostNode* document, const HostParamId* time_id, const HostParamId* rate_id,
                      HostValue* value, int32_t* frame);
// The same through an id and a value made for this read alone.
bool ReadCurrentFrame(HostNode* document, int32_t* frame);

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
void NormalizeTime(TimeValue& time);

#endif
