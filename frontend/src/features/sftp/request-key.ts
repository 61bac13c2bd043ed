import type { ChmodRequest, EditorRequest } from "@/store";

/** A dialog starts afresh when it is handed another file. */
export const requestKey = ({ sessionId, path }: ChmodRequest | EditorRequest) => `${sessionId}:${path}`;
