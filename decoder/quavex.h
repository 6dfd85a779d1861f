/*
 * libquavex: MPEG audio (MPEG-1, MPEG-2, MPEG-2.5; Layers I, II, III) to 16-bit PCM.
 *
 * Fifteen functions over one process-wide decoder. Calling order:
 *   CreateDecoder; RegisterInputModule; RegisterOutputModule;
 *   WaveOutputOpen("wav:out.wav") and Mp3InputOpen("in.mp3"), in either order;
 *   Mp3DecodePlay() while it returns 0 or -700 (stop at -514, end of input, or another error);
 *   Mp3InputClose (another Mp3InputOpen may follow: its PCM is appended to the same output);
 *   WaveOutputClose; DeleteDecoder.
 * Names are NUL-terminated 8-bit strings (file-system bytes); the library copies them.
 * No export throws; errors are negative codes (see QUAVEX_E_*). Not thread-safe: one caller.
 * Without a decoder instance (before CreateDecoder or after DeleteDecoder) the exports do
 * nothing: the queries return 0, DeleteDecoder 0 and all others -102.
 * The first frame of a stream that carries a Xing, Lame or VBRI header decodes as one frame
 * of silence, like a Layer III frame whose bit reservoir reaches before the start of the
 * input or of a seek.
 */
#ifndef QUAVEX_H
#define QUAVEX_H

#if defined(QUAVEX_BUILDING)
#define QUAVEX_API __attribute__((visibility("default")))
#else
#define QUAVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes returned through the library. */
enum {
    QUAVEX_E_SEEK = -1,           /* seek not possible; stream start not recognised */
    QUAVEX_E_NOMEM = -100,        /* out of memory */
    QUAVEX_E_PARAM = -102,        /* bad parameter; no decoder instance */
    QUAVEX_E_STATE = -103,        /* module or instance in the wrong state */
    QUAVEX_E_VERSION = -106,      /* module descriptor version mismatch */
    QUAVEX_E_OPEN = -500,         /* file cannot be opened (other reasons) */
    QUAVEX_E_ACCESS = -504,       /* permission denied */
    QUAVEX_E_NO_MODULE = -507,    /* no module with the given id */
    QUAVEX_E_NO_INPUT = -508,     /* no input module accepts the name */
    QUAVEX_E_NO_OUTPUT = -509,    /* no output module accepts the name / format refused */
    QUAVEX_E_NOT_FOUND = -513,    /* input file not found */
    QUAVEX_E_END = -514,          /* end of input */
    QUAVEX_E_NO_CODEC = -600,     /* no codec accepts the stream */
    QUAVEX_E_DAMAGED = -700,      /* damaged frame dropped; decoding may go on */
    QUAVEX_E_NO_PROPERTY = -900,  /* property not found */
    QUAVEX_E_PROPERTY_KIND = -901 /* property exists with the other kind */
};

/* 0 = created, 1 = out of memory. */
QUAVEX_API int CreateDecoder(void);
/* Closes input and output (finishing a WAV header) and frees the decoder. Always 0. */
QUAVEX_API int DeleteDecoder(void);
/* Register the file input / file output module: the module id (0 for the first) or an error. */
QUAVEX_API int RegisterInputModule(void);
QUAVEX_API int RegisterOutputModule(void);
/* 0 = open, 1 = any failure (missing file, no access, ...); -102 without a decoder. */
QUAVEX_API int Mp3InputOpen(const char* name);
/* "wav:NAME" writes a WAV file, "raw:NAME" or a bare NAME raw PCM. 0 = open, 1 = failure. */
QUAVEX_API int WaveOutputOpen(const char* name);
/* 0, or -103 when not open. */
QUAVEX_API int Mp3InputClose(void);
QUAVEX_API int WaveOutputClose(void);
/* Decodes exactly one frame and writes its PCM: 0, -514 end, -700 damaged frame dropped,
   -103 input or output not open, -102 no decoder. */
QUAVEX_API int Mp3DecodePlay(void);
/* Seek to a fraction (0..1) of the stream / to a time in seconds: 0, -1, -103 or the input's result. */
QUAVEX_API int SeekToPosition(float fraction);
QUAVEX_API int SeekToTime(float seconds);
/* Fraction of the stream consumed (0..1). */
QUAVEX_API float GetCurrentPosition(void);
/* Current playing time in seconds, with hundredths. */
QUAVEX_API float GetCurrentTimeSecond(void);
/* Bit rate in kbit/s (running average for VBR). */
QUAVEX_API int GetBitRate(void);
/* Estimated total duration in milliseconds. */
QUAVEX_API int GetMP3TotalTime(void);

#ifdef __cplusplus
}
#endif

#endif /* QUAVEX_H */
