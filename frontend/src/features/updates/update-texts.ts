import { makerSite } from "./release-links";

const KB = 1024;
const MB = 1024 * KB;

export const mirrorName = `${makerSite.host} 国内镜像`;

function formatAssetSize(size: number | undefined): string {
  if (!size || size < 0) return "";
  return size >= MB ? `${(size / MB).toFixed(1)} MB` : `${Math.max(1, Math.round(size / KB))} KB`;
}

export function downloadLabel(assetSize: number): string {
  const size = formatAssetSize(assetSize);
  return size ? `下载安装包 (${size})` : "下载安装包";
}
