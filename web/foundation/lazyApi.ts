/**
 * The engine edge as the frame reaches it. The frame paints before any reply can exist, so the
 * edge and its decoders load beside the first page instead of ahead of the frame's first paint;
 * the pages import the edge directly.
 */
export const loadApi = (): Promise<typeof import("./api")> => import("./api");
