/** The records that cross the bridge, as the back end writes and reads them. */
export * from "./ai";
export * from "./cloud";
export * from "./files";
export * from "./hosts";
export * from "./mcp";
export * from "./ops";
export * from "./sessions";
export * from "./settings";
export * from "./tunnels";
