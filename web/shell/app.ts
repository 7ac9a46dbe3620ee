import { invoke } from "./core";

export const getVersion = (): Promise<string> => invoke("app", "version");
export const getName = (): Promise<string> => invoke("app", "name");
export const getIdentifier = (): Promise<string> => invoke("app", "identifier");
/** The version of the web view engine behind the shell. */
export const getShellVersion = (): Promise<string> => invoke("app", "shell_version");
